#pragma once
// A small JSON reader (RFC 8259): records of the repository and other scripted input.
// Objects keep their members in file order; a key given twice is an error.
#include <string>
#include <string_view>
#include <vector>

namespace sq {

struct CJsonMember;

class CJsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // a string's characters (UTF-8), or a number as written
    std::vector<CJsonValue> items;
    std::vector<CJsonMember> members;

    const CJsonValue* Find(const std::string& key) const;
    // The number as a whole 64-bit integer: false when it is not a number, has a
    // fractional part or lies outside the range.
    bool AsInteger(int64_t& out) const;
    const char* TypeName() const;
};

struct CJsonMember {
    std::string key;
    CJsonValue value;
};

// Parses a whole text; false with a message ("line L, column C: ...") on a fault.
// Nesting deeper than 256 levels is refused.
bool ParseJson(std::string_view text, CJsonValue& out, std::string& error);

}  // namespace sq
