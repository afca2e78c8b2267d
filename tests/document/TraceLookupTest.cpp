/*
 * Pins down two services: finding a trace by name, and carrying a vertical position between the
 * number a user types and the float a trace stores. Each lookup row fills a fresh document through
 * AddNamed, and a failed result is turned into text by TraceLookupMessage. Positions go through
 * StoredPosition and back through DisplayPosition, and are compared exactly, without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/DisplayPosition.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceLookup.h"

using namespace sq;

namespace {

// The kind is handed to AddTrace apart from the object, so a line trace can be registered as an
// image trace to test filtering by KindAt.
void AddNamed(CStrataquillDoc& doc, const std::string& name, int32_t kind = kLineTraceKind) {
    doc.AddTrace(std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, ""), kind, 0);
}

struct LookupCase {
    std::vector<std::string> names;
    std::string key;
    int index;
    std::string message;  // of a failed lookup
};

// Of equal names the last wins: NPHI, X, NPHI gives 2, also for the key nphi, since repeats of one
// spelling are not ambiguous.
TEST(TraceLookup, ExactFirstThenTheOneNameThatMatchesWithoutCase) {
    const LookupCase cases[] = {
        {{"GR"}, "GR", 0, ""},
        {{"GR"}, "gr", 0, ""},
        {{"GR", "gr"}, "gr", 1, ""},
        {{"GR", "gr"}, "Gr", -1, "\"Gr\" matches more than one trace when case is ignored: \"GR\", \"gr\" (give the "
                                 "name exactly)"},
        {{"NPHI", "X", "NPHI"}, "NPHI", 2, ""},
        {{"NPHI", "X", "NPHI"}, "nphi", 2, ""},
        {{"A"}, "B", -1, "the document has no trace named \"B\""},
        {{"Ä"}, "ä", -1, "the document has no trace named \"ä\""},  // ASCII letters only
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        for (const auto& n : c.names) AddNamed(doc, n);
        const CTraceLookup found = LookUpTrace(doc, c.key);
        EXPECT_EQ(found.index, c.index) << c.key;
        if (c.index < 0) {
            EXPECT_EQ(TraceLookupMessage(found, c.key, "trace"), c.message);
        }
    }
}

TEST(TraceLookup, OnlyEligibleTracesAreSeen) {
    CStrataquillDoc doc;
    AddNamed(doc, "Gamma");
    AddNamed(doc, "GAMMA", kImageTraceKind);
    const auto lineOnly = [&](size_t i) { return doc.KindAt(i) == kLineTraceKind; };
    // The exact match at index 1 is not eligible, so the search goes on without case and finds
    // Gamma at 0.
    EXPECT_EQ(LookUpTrace(doc, "GAMMA", lineOnly).index, 0);
    EXPECT_EQ(LookUpTrace(doc, "gamma", lineOnly).index, 0);
    EXPECT_TRUE(LookUpTrace(doc, "gamma").Ambiguous());
}

struct PositionCase {
    int32_t unit;
    double typed;
};

TEST(DisplayPosition, ATypedPositionComesBackAsTyped) {
    const PositionCase cases[] = {{kFeet, 5963.0}, {kFeet, 0.1},    {kFeet, 12345.6}, {kFeet, -3.25},
                                  {kMeters, 5.1},  {kMeters, 1e-3}, {kSeconds, 61.7}, {kHours, 2.5},
                                  {kDays, 0.75},   {kMinutes, 0.0}};
    for (const auto& c : cases) {
        // Feet are stored as metres and hours as minutes, so 2.5 h is held as 150.
        const float stored = StoredPosition(c.unit, c.typed);
        EXPECT_EQ(DisplayPosition(c.unit, stored), c.typed) << c.unit << " " << c.typed;
    }
    // Whatever is stored maps back to itself through the decimal.
    for (float s = 0.001f; s < 1e6f; s *= 1.7f)
        for (int32_t unit : {kFeet, kMeters, kSeconds, kHours, kDays})
            EXPECT_EQ(StoredPosition(unit, DisplayPosition(unit, s)), s) << unit << " " << s;
}

TEST(DisplayPosition, ShortestDoublesAndTheEdgesOfAFloat) {
    EXPECT_EQ(ShortestDouble(123.45f), 123.45);
    EXPECT_EQ(ShortestDouble(0.1f), 0.1);
    EXPECT_TRUE(std::isnan(ShortestDouble(std::numeric_limits<float>::quiet_NaN())));
    // C++ leaves a cast of a double beyond the float range undefined, so the infinity is pinned
    // here.
    EXPECT_EQ(StoredPosition(kMeters, 1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(StoredPosition(kMeters, -1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(StoredPosition(kMeters, double(std::numeric_limits<float>::max())), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isnan(StoredPosition(kFeet, std::nan(""))));
}

}  // namespace
