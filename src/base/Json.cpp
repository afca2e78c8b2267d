/*
 * Turns JSON text into a CJsonValue tree and writes JSON back to a stream. ParseJson drives
 * CParser, which descends recursively through the text with one shared position; a fault at any
 * depth is thrown as CParseError and ends in ParseJson, which turns it into a message with the
 * place. CJson writes straight to its stream and keeps only enough state to place commas, so its
 * calls must come in document order. WriteJsonValue joins the two halves by walking a parsed tree
 * and replaying it as writer calls. Escape and String agree on a form for bytes that are not
 * UTF-8, so such strings survive a round trip.
 */
#include "base/Json.h"
#include "base/JsonValueWrite.h"

#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>

namespace sq {

// Searches in member order and gives nullptr when the key is absent, also for a value that is not
// an object, whose member list the parser leaves empty. The pointer refers into members and is
// good only while that vector stays unchanged.
const CJsonValue* CJsonValue::Find(const std::string& key) const {
    for (const auto& m : members)
        if (m.key == key) return &m.value;
    return nullptr;
}

bool CJsonValue::AsInteger(int64_t& out) const {
    if (type != Type::Number) return false;
    // The text as written is tried first because a double cannot hold every 64-bit integer:
    // 9007199254740993 is exact here but would be rounded to ...992 in number.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc() && p == text.data() + text.size()) return true;
    // Reached by spellings such as 1e3 or 2.0, where from_chars stops before the end, and by
    // integers too large for int64_t. The bound lies just under 2^53 (about 9.007e15), below which
    // a double holds whole numbers exactly. The first attempt may already have stored the leading
    // digits, so out has meaning only when the result is true.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15) return false;
    out = static_cast<int64_t>(number);
    return true;
}

// Apart from null, the wordings carry their own article, so a caller adds none.
const char* CJsonValue::TypeName() const {
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "a boolean";
    case Type::Number: return "a number";
    case Type::String: return "a string";
    case Type::Array: return "an array";
    case Type::Object: return "an object";
    }
    return "";
}

namespace {

struct CParseError {
    std::string what;
};

// Throughout, pos_ is the next unread byte and stays at or below s_.size(). Object, Array, String
// and Number are entered with their first character already checked by the caller, and return with
// pos_ just past what they read. The text is only viewed, so it must outlive the parser.
class CParser {
public:
    explicit CParser(std::string_view s) : s_(s) {}

    void Document(CJsonValue& out) {
        Value(out, 0);
        Space();
        if (pos_ != s_.size()) Fail("unexpected text after the value");
    }

    // Recounts from the start of the text, so the parsing itself need not track lines. Columns
    // count bytes, so a two-byte character advances the column by two.
    std::string Where() const {
        size_t line = 1, col = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(col);
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw CParseError{what}; }

    void Space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // Consumes the word only on a match. It does not look at what follows: in "truex" the word
    // matches, and the caller then fails on the x.
    bool Literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    void Value(CJsonValue& v, int depth) {
        // The outermost value has depth 0, so a value at depth 256 is still read and one at 257 is
        // refused. This bounds the recursion and with it the stack use.
        if (depth > 256) Fail("nesting too deep");
        Space();
        if (pos_ >= s_.size()) Fail("unexpected end of text");
        char c = s_[pos_];
        if (c == '{') {
            Object(v, depth);
        } else if (c == '[') {
            Array(v, depth);
        } else if (c == '"') {
            v.type = CJsonValue::Type::String;
            v.text = String();
        } else if (Literal("true")) {
            v.type = CJsonValue::Type::Bool;
            v.boolean = true;
        } else if (Literal("false")) {
            // The flag is left at its default, which is why v must be a fresh value; Object and
            // Array rely on the same for their empty lists.
            v.type = CJsonValue::Type::Bool;
        } else if (Literal("null")) {
            v.type = CJsonValue::Type::Null;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            Number(v);
        } else {
            // Only one byte is quoted; the first byte of a multi-byte character therefore appears
            // as an escape such as \xC3.
            Fail("unexpected character '" + ShownInMessage(std::string(1, c)) + "'");
        }
    }

    void Object(CJsonValue& v, int depth) {
        v.type = CJsonValue::Type::Object;
        ++pos_;
        Space();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return;
        }
        for (;;) {
            Space();
            if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a key in quotes");
            std::string key = String();
            if (v.Find(key)) Fail("the key \"" + ShownInMessage(key) + "\" appears twice");
            Space();
            if (pos_ >= s_.size() || s_[pos_] != ':') Fail("expected ':'");
            ++pos_;
            CJsonValue member;
            Value(member, depth + 1);
            v.members.push_back(CJsonMember{std::move(key), std::move(member)});
            Space();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                // Goes back to demand another key, so a trailing comma as in {"a":1,} is an error.
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return;
            }
            Fail("expected ',' or '}'");
        }
    }

    void Array(CJsonValue& v, int depth) {
        v.type = CJsonValue::Type::Array;
        ++pos_;
        Space();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return;
        }
        for (;;) {
            CJsonValue item;
            // After a comma a value is required: in [1,] this call meets the ']' and fails.
            Value(item, depth + 1);
            v.items.push_back(std::move(item));
            Space();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return;
            }
            Fail("expected ',' or ']'");
        }
    }

    void Number(CJsonValue& v) {
        size_t start = pos_;
        // Skips a run of digits and returns its length; zero means that a required digit is
        // missing, as in "1." or "1e+".
        auto digits = [&] {
            size_t b = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - b;
        };
        if (s_[pos_] == '-') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '0') {
            // A leading zero stands alone. For "01" the number ends after the 0, and the caller
            // then fails on the 1.
            ++pos_;
        } else if (digits() == 0) {
            Fail("malformed number");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) Fail("malformed number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) Fail("malformed number");
        }
        v.type = CJsonValue::Type::Number;
        v.text = std::string(s_.substr(start, pos_ - start));
        // The grammar was checked above because from_chars alone is more lenient, for example with
        // "1." or "inf". Converting v.text also keeps the spelling that AsInteger reads later.
        auto [p, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), v.number);
        if (ec == std::errc::result_out_of_range) Fail("number out of range");
        if (ec != std::errc() || p != v.text.data() + v.text.size()) Fail("malformed number");
    }

    unsigned Hex4() {
        if (pos_ + 4 > s_.size()) Fail("unexpected end of text in \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            // Each digit shifts the earlier ones up by four bits: 00E9 gives 0, 0, 0xE, 0xE9.
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("malformed \\u escape");
        }
        return v;
    }

    // Spreads the code point over six-bit groups behind a lead byte: U+00E9 becomes 0xC0 | 3 and
    // 0x80 | 0x29, that is C3 A9.
    static void Utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string String() {
        ++pos_;  // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= s_.size()) Fail("unterminated string");
            char c = s_[pos_++];
            if (c == '"') return out;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) Fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp = Hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!Literal("\\u")) Fail("unpaired surrogate in \\u escape");
                    uint32_t lo = Hex4();
                    if (lo < 0xDC00 || lo > 0xDFFF) Fail("unpaired surrogate in \\u escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
                    // A byte that was not UTF-8 where it was written (CJson::Escape).
                    out += static_cast<char>(cp & 0xFFu);
                    // Leaves the switch before Utf8, which would encode the surrogate's own number
                    // as three bytes instead of restoring the single one.
                    break;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    Fail("unpaired surrogate in \\u escape");
                }
                Utf8(out, cp);
                break;
            }
            default: Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

bool ParseJson(std::string_view text, CJsonValue& out, std::string& error) {
    // Declared outside the try block so that its position is still there for Where() in the
    // handler.
    CParser p(text);
    try {
        // Clears earlier content, since the parser fills only the fields it needs. The text must
        // therefore not be a view into out.
        out = CJsonValue{};
        p.Document(out);
        return true;
    } catch (const CParseError& e) {
        error = p.Where() + ": " + e.what;
        // Drops the part of the tree built before the fault, so a caller never sees half a
        // document.
        out = CJsonValue{};
        return false;
    }
}

// ---- writer --------------------------------------------------------------------------

std::string CJson::Escape(const std::string& s) {
    // Valid UTF-8 out whatever the bytes: controls (C0, DEL, C1) as \u00XX, and each
    // byte that is not part of well-formed UTF-8 as the lone surrogate \uDCXX, which
    // the reader turns back into that byte (so names that are not UTF-8 round-trip).
    std::string out = "\"";
    auto hex = [&out](uint32_t v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(v));
        out += buf;
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(s, i, cp);
        if (n == 0) {
            hex(0xDC00u + c);
            ++i;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (IsControlCodePoint(cp)) hex(cp);
            else out.append(s, i, n);
        }
        i += n;
    }
    return out + "\"";
}

// Runs before every key and value. first_ has one entry for each open container and one for the
// top level, true until something is written there. In {"a":1,"b":2} the key a finds true and
// writes no comma, the 1 is let through by afterKey_, and the key b finds false and writes the
// comma.
void CJson::Separator() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.back()) os_ << ",";
    first_.back() = false;
}

CJson& CJson::BeginObject() {
    // Must come before the push: the comma belongs to the enclosing container's entry, not to the
    // new one.
    Separator();
    os_ << "{";
    first_.push_back(true);
    return *this;
}
CJson& CJson::EndObject() {
    // Uncovers the enclosing entry, which Separator() already marked as used at the opening. Each
    // End call must match its own Begin call.
    first_.pop_back();
    os_ << "}";
    return *this;
}
CJson& CJson::BeginArray() {
    Separator();
    os_ << "[";
    first_.push_back(true);
    return *this;
}
CJson& CJson::EndArray() {
    first_.pop_back();
    os_ << "]";
    return *this;
}
CJson& CJson::Key(const std::string& k) {
    Separator();
    os_ << Escape(k) << ":";
    afterKey_ = true;
    return *this;
}
CJson& CJson::Value(const std::string& s) {
    Separator();
    os_ << Escape(s);
    return *this;
}
CJson& CJson::Value(double v) {
    Separator();
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(v)) {
        os_ << "null";
    } else {
        char buf[32];
        // Gives the shortest digits that read back as the same double, whatever precision or
        // locale the stream has. The longest such form has 24 characters, so the buffer suffices.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        os_.write(buf, p - buf);
    }
    return *this;
}
CJson& CJson::Value(float v) {
    Separator();
    if (!std::isfinite(v)) {
        os_ << "null";
    } else {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
        os_.write(buf, p - buf);
    }
    return *this;
}
CJson& CJson::Value(int64_t v) {
    Separator();
    os_ << v;
    return *this;
}
// A string literal would convert to bool in preference to std::string; the const char* overload in
// the class keeps literals away from here.
CJson& CJson::Value(bool b) {
    Separator();
    os_ << (b ? "true" : "false");
    return *this;
}

void WriteJsonValue(CJson& j, const CJsonValue& v) {
    switch (v.type) {
    // The writer has no call for null, so NaN is passed, which Value(double) writes as null.
    case CJsonValue::Type::Null: j.Value(std::numeric_limits<double>::quiet_NaN()); break;
    case CJsonValue::Type::Bool: j.Value(v.boolean); break;
    case CJsonValue::Type::Number: j.Value(v.number); break;
    case CJsonValue::Type::String: j.Value(v.text); break;
    case CJsonValue::Type::Array:
        j.BeginArray();
        for (const auto& item : v.items) WriteJsonValue(j, item);
        j.EndArray();
        break;
    case CJsonValue::Type::Object:
        j.BeginObject();
        for (const auto& m : v.members) {
            // The value must follow its key directly, since the key makes the next write skip its
            // comma.
            j.Key(m.key);
            WriteJsonValue(j, m.value);
        }
        j.EndObject();
        break;
    }
}

}  // namespace sq
