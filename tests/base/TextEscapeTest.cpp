#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/Json.h"
#include "base/Text.h"

using namespace sq;

namespace {

// True when the text is well-formed UTF-8 without C0 or C1 controls or DEL.
bool CleanText(const std::string& s, bool allowLineBreaks = false) {
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(s, i, cp);
        if (n == 0) return false;
        if (IsControlCodePoint(cp) && !(allowLineBreaks && (cp == '\n' || cp == '\t'))) return false;
        i += n;
    }
    return true;
}

}  // namespace

TEST(TextEscape, ControlsAndStrayBytesBecomeEscapes) {
    const struct {
        std::string in, out, outKeepingLines;
    } cases[] = {
        {"GR", "GR", "GR"},
        {"a\\b", "a\\\\b", "a\\b"},
        {"\x1b[31mred\a", "\\x1B[31mred\\x07", "\\x1B[31mred\\x07"},
        {"one\r\ntwo\tx", "one\\x0D\\x0Atwo\\x09x", "one\\x0D\ntwo\tx"},
        {"del\x7f", "del\\x7F", "del\\x7F"},
        // C1 controls: as raw bytes (not UTF-8) and as UTF-8 characters U+009B, U+0085
        {"\x9b" "2J", "\\x9B2J", "\\x9B2J"},
        {"\xc2\x9b\xc2\x85", "\\xC2\\x9B\\xC2\\x85", "\\xC2\\x9B\\xC2\\x85"},
        // Latin-1 bytes, a cut-off sequence, an overlong slash, an encoded surrogate
        {"Gamma \xb5R", "Gamma \\xB5R", "Gamma \\xB5R"},
        {"\xe2\x82", "\\xE2\\x82", "\\xE2\\x82"},
        {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        // well-formed characters pass: e acute, omega, an emoji, NBSP (U+00A0)
        {"\xc3\xa9\xce\xa9\xf0\x9f\x98\x80\xc2\xa0", "\xc3\xa9\xce\xa9\xf0\x9f\x98\x80\xc2\xa0",
         "\xc3\xa9\xce\xa9\xf0\x9f\x98\x80\xc2\xa0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeForMessage(c.in), c.out) << c.in;
        EXPECT_EQ(EscapeForMessage(c.in, true), c.outKeepingLines) << c.in;
        EXPECT_TRUE(CleanText(EscapeForMessage(c.in)));
        EXPECT_TRUE(CleanText(EscapeForMessage(c.in, true), true));
    }
}

TEST(TextEscape, LongValuesAreShortenedOnACharacterBoundary) {
    EXPECT_EQ(ShortenForMessage(std::string(200, 'x')), std::string(200, 'x'));
    EXPECT_EQ(ShortenForMessage(std::string(201, 'x')), std::string(200, 'x') + "... (201 characters)");
    // 199 ASCII bytes and then a two-byte character across the limit: cut before it.
    const std::string s = std::string(199, 'a') + "\xc3\xa9" + "zz";
    EXPECT_EQ(ShortenForMessage(s), std::string(199, 'a') + "... (203 characters)");
}

TEST(TextEscape, JsonStaysValidAndGivesBackTheBytes) {
    const std::string names[] = {
        "GR", "quote\" back\\ slash", "line\nbreak\r\t", "\x1b[2J\a", "\x9b\x85 C1 bytes", "\xc2\x85 U+0085",
        "Latin-1 \xb5\xe9", "\xff\xfe", "ok \xc3\xa9\xf0\x9f\x98\x80", std::string("nul\0in", 6),
    };
    for (const std::string& name : names) {
        std::ostringstream os;
        CJson(os).BeginObject().Key(name).Value(name).EndObject();
        const std::string json = os.str();
        EXPECT_TRUE(CleanText(json)) << json;
        CJsonValue v;
        std::string error;
        ASSERT_TRUE(ParseJson(json, v, error)) << json << ": " << error;
        ASSERT_EQ(v.members.size(), 1u);
        EXPECT_EQ(v.members[0].key, name);
        EXPECT_EQ(v.members[0].value.text, name);
    }
}

TEST(TextEscape, InvalidUtf8BecomesEscapesAndValidTextStays) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Resistivity_deep_inductio", "Resistivity_deep_inductio"},
        {"Temp\xC3\xA9rature \\ \t", "Temp\xC3\xA9rature \\ \t"},  // valid text, controls and backslashes unchanged
        {"Temp\xC3", "Temp\\xC3"},                                   // a character cut by a fixed field
        {"\xB0/100'", "\\xB0/100'"},                                 // Latin-1
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                         // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeInvalidUtf8(c.in), c.out) << c.in;
        uint32_t cp = 0;
        const std::string out = EscapeInvalidUtf8(c.in);
        for (size_t i = 0; i < out.size(); i += Utf8SequenceAt(out, i, cp)) ASSERT_NE(Utf8SequenceAt(out, i, cp), 0u);
    }
}
