#pragma once
// JSON reading and writing. The reader (RFC 8259) takes records of the repository and
// other scripted input; the writer makes the machine-readable output of the tools.
// Objects keep their members in file order; a key given twice is an error.
#include <cstdint>
#include <iosfwd>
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

// A minimal streaming JSON writer.
class CJson {
public:
    explicit CJson(std::ostream& os) : os_(os) {}
    CJson& BeginObject();
    CJson& EndObject();
    CJson& BeginArray();
    CJson& EndArray();
    CJson& Key(const std::string& k);
    CJson& Value(const std::string& s);
    CJson& Value(const char* s) { return Value(std::string(s)); }
    CJson& Value(double v);
    CJson& Value(float v);
    CJson& Value(int64_t v);
    CJson& Value(int v) { return Value(static_cast<int64_t>(v)); }
    CJson& Value(bool b);
    template <class T>
    CJson& Array(const std::vector<T>& v) {
        BeginArray();
        for (const auto& x : v) Value(x);
        return EndArray();
    }
    static std::string Escape(const std::string& s);

private:
    void Separator();
    std::ostream& os_;
    std::vector<bool> first_{true};
    bool afterKey_ = false;
};

}  // namespace sq
