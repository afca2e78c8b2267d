/*
 * Checks the number reading and writing that text files depend on, against literal expected
 * results. The lenient parsers take the longest number at the start of a text, ignore what follows
 * and give 0 when there is none, so a caller cannot tell "abc" from "0". The fixed-width writers
 * append to a string that the caller owns, so successive calls build one row.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <string>

#include "io/FixedFormat.h"
#include "io/NumberParse.h"

using namespace sq;

TEST(IoNumberParse, LenientDecimal) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.5", 12.5},     {"  \t12.5abc", 12.5}, {"+3", 3},        {"-.5", -0.5},    {"5.", 5},
        {"1e5x", 1e5},      {"1e", 1},             {"1.5e+", 1.5},   {"2E-3", 0.002},  {"-999.250", -999.25},
        {"abc", 0},         {"", 0},               {"-", 0},         {".", 0},         {"nan", 0},
        {"inf", 0},         {"0x10", 0},           {"1,5", 1},       {"--1", 0},       {"1-2", 1},
        {"1e-999", 0},      {"00012", 12},         {".5.5", 0.5},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLenientDouble(c.text), c.value) << '"' << c.text << '"';
    // Magnitudes beyond the type saturate to a signed infinity, while those too small become 0.
    EXPECT_EQ(ParseLenientDouble("1e999"), INFINITY);
    EXPECT_EQ(ParseLenientDouble("-1e999"), -INFINITY);
    EXPECT_EQ(ParseLenientDouble(std::string(400, '9')), INFINITY);
    EXPECT_EQ(ParseLenientDouble("0." + std::string(400, '0') + "1"), 0.0);
    // Digits and exponent must be combined before the range is judged: 1e-401 times 1e800 is
    // 1e399, which is above the largest double.
    EXPECT_EQ(ParseLenientDouble("0." + std::string(400, '0') + "1e800"), INFINITY);
    EXPECT_EQ(ParseLenientFloat("1e39"), INFINITY);
    EXPECT_EQ(ParseLenientFloat("-9999.99"), -9999.99f);
}

TEST(IoNumberParse, LenientInt) {
    EXPECT_EQ(ParseLenientInt(" 18xx"), 18);
    EXPECT_EQ(ParseLenientInt("-4"), -4);
    EXPECT_EQ(ParseLenientInt("x"), 0);
    EXPECT_EQ(ParseLenientInt(""), 0);
    // Integers clamp at the 32-bit maximum instead of wrapping.
    EXPECT_EQ(ParseLenientInt("99999999999999"), 2147483647);
}

TEST(IoFixedFormat, MatchesPrintfFields) {
    std::string s;
    AppendFixed(s, 1669.875f, 14, 6);
    AppendFixed(s, -9999.99f, 14, 2);
    AppendFixed(s, 2.0, 8, 3);
    AppendFixed(s, -0.125, 8, 3);
    AppendInt(s, 2047, 5);
    EXPECT_EQ(s, "   1669.875000      -9999.99   2.000  -0.125 2047");
}

// A locale with a decimal comma changes neither reading nor writing.
TEST(IoNumberParse, LocaleIndependent) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n))) break;
    if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    const bool comma = std::string(printed) == "1,50";
    const double parsed = ParseLenientDouble("1669.875");
    std::string s;
    AppendFixed(s, 1.5, 6, 2);
    // The locale is process-wide, so it is put back before the checks and before other tests run.
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(comma) << "the locale does not write decimal commas: " << printed;
    EXPECT_EQ(parsed, 1669.875);
    EXPECT_EQ(s, "  1.50");
}
