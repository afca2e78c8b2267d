#include "io/ChannelFormula.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "document/VerticalUnit.h"

namespace sq {

namespace {

constexpr int kMaxNesting = 100;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }
bool EndsOperand(char c) { return IsSpace(c) || std::strchr("()+-*/^,", c) != nullptr; }

enum class EFunction { Ln, Abs, Cos, Sin, Tan, Exp, Log, Acos, Asin, Atan, Cosh, Sinh, Sqrt };
struct CFunctionName {
    const char* name;
    EFunction f;
};
// Two-letter names first, then three, then four, but COSH and SINH before COS and SIN.
constexpr CFunctionName kFunctions[] = {
    {"LN", EFunction::Ln},     {"COSH", EFunction::Cosh}, {"SINH", EFunction::Sinh}, {"ABS", EFunction::Abs},
    {"COS", EFunction::Cos},   {"SIN", EFunction::Sin},   {"TAN", EFunction::Tan},   {"EXP", EFunction::Exp},
    {"LOG", EFunction::Log},   {"ACOS", EFunction::Acos}, {"ASIN", EFunction::Asin}, {"ATAN", EFunction::Atan},
    {"SQRT", EFunction::Sqrt},
};

float Apply(EFunction f, float a) {
    switch (f) {
    case EFunction::Ln: return std::log(a);
    case EFunction::Abs: return std::fabs(a);
    case EFunction::Cos: return std::cos(a);
    case EFunction::Sin: return std::sin(a);
    case EFunction::Tan: return std::tan(a);
    case EFunction::Exp: return std::exp(a);
    case EFunction::Log: return std::log10(a);
    case EFunction::Acos: return std::acos(a);
    case EFunction::Asin: return std::asin(a);
    case EFunction::Atan: return std::atan2(a, 1.0f);
    case EFunction::Cosh: return std::cosh(a);
    case EFunction::Sinh: return std::sinh(a);
    case EFunction::Sqrt: return std::sqrt(a);
    }
    return a;
}

bool StartsWithUpper(std::string_view text, const char* name) {
    size_t n = std::strlen(name);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}

class CEvaluator {
public:
    CEvaluator(const CFormulaValueProvider& values, const CFormulaDialect& dialect, CFormulaResult& result)
        : values_(values), dialect_(dialect), result_(result) {}

    // Evaluates a whole expression; false on a fault at this level.
    bool Eval(std::string_view s, int depth, float& out) {
        if (depth > kMaxNesting) return Fail(EFormulaError::TooDeep);
        size_t pos = 0;
        float acc = 0.0f;
        if (!Operand(s, pos, depth, acc)) return false;
        for (;;) {
            while (pos < s.size() && IsSpace(s[pos])) ++pos;
            if (pos >= s.size()) break;
            char op = s[pos];
            if (!IsOperator(op)) return Fail(EFormulaError::OperatorExpected);
            ++pos;
            float v = 0.0f;
            if (!Operand(s, pos, depth, v)) return false;
            switch (op) {
            case '+': acc = acc + v; break;
            case '-': acc = acc - v; break;
            case '*': acc = acc * v; break;
            case '/': acc = acc / v; break;
            default: acc = std::pow(acc, v); break;
            }
        }
        out = acc;
        return true;
    }

    bool nullHit = false;

private:
    bool Fail(EFormulaError e, std::string_view text = {}) {
        if (result_.error == EFormulaError::None) {
            result_.error = e;
            result_.text = std::string(text);
        }
        return false;
    }

    // Index of the parenthesis closing the one at `open`, or npos.
    size_t MatchingParen(std::string_view s, size_t open) const {
        int level = 0;
        for (size_t i = open; i < s.size(); ++i) {
            char c = s[i];
            if (c == '{' && dialect_.braceRunsToClosingBrace) {
                size_t close = s.find('}', i + 1);
                if (close == std::string_view::npos) return std::string_view::npos;
                i = close;
            } else if (c == '(') {
                ++level;
            } else if (c == ')') {
                if (--level == 0) return i;
            }
        }
        return std::string_view::npos;
    }

    // A parenthesised text starting at s[pos] == '(': its value, pos after the ')'.
    bool Group(std::string_view s, size_t& pos, int depth, float& v) {
        size_t close = MatchingParen(s, pos);
        if (close == std::string_view::npos) return Fail(EFormulaError::NoMatchingBracket);
        // A fault inside only makes this group's value NullValue; the outer text goes on.
        if (!Eval(s.substr(pos + 1, close - pos - 1), depth + 1, v)) v = NullValue;
        if (dialect_.nullPropagates && v == NullValue) nullHit = true;
        pos = close + 1;
        return true;
    }

    bool Reference(std::string_view inner, float& v) {
        if (!values_.ReferenceValue(inner, v)) {
            v = NullValue;
            return Fail(EFormulaError::UnknownReference, inner);
        }
        if (dialect_.nullPropagates && v == NullValue) nullHit = true;
        return true;
    }

    bool Operand(std::string_view s, size_t& pos, int depth, float& v) {
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        if (dialect_.braceRunsToClosingBrace && pos < s.size() && s[pos] == '{') {
            size_t close = s.find('}', pos + 1);
            if (close == std::string_view::npos) return Fail(EFormulaError::BadOperand, s.substr(pos));
            std::string_view inner = s.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            return Reference(inner, v);
        }
        const size_t start = pos;
        while (pos < s.size() && !EndsOperand(s[pos])) ++pos;
        std::string_view text = s.substr(start, pos - start);
        const bool digit = !text.empty() && text[0] >= '0' && text[0] <= '9';
        // An exponent whose sign was read as an operator: 1.5E-3 is one number.
        if (digit && (text.back() == 'E' || text.back() == 'e') && pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            ++pos;
            while (pos < s.size() && std::strchr("()+-*/", s[pos]) == nullptr) ++pos;
            text = s.substr(start, pos - start);
        }
        while (pos < s.size() && IsSpace(s[pos])) ++pos;

        if (digit) {
            std::string_view t = text;
            while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
            double d = 0.0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
            if (ec == std::errc::result_out_of_range) {
                d = HUGE_VAL;  // a literal beyond the range of a double is infinite
            } else if (ec != std::errc() || p != t.data() + t.size() || std::isnan(d)) {
                return Fail(EFormulaError::NotANumber, t);
            }
            v = static_cast<float>(d);
            return true;
        }
        if (text.size() > 2 && text[0] == '{') {
            std::string_view inner = text.substr(1);
            size_t close = inner.find('}');
            if (close != std::string_view::npos) inner = inner.substr(0, close);
            return Reference(inner, v);
        }
        if (!text.empty()) {
            for (const auto& fn : kFunctions) {
                if (!StartsWithUpper(text, fn.name)) continue;
                if (pos >= s.size() || s[pos] != '(') return Fail(EFormulaError::FunctionArgument, text);
                float a = 0.0f;
                if (!Group(s, pos, depth, a)) return false;
                v = Apply(fn.f, a);
                return true;
            }
            return Fail(EFormulaError::BadOperand, text);
        }
        if (pos < s.size() && s[pos] == '(') return Group(s, pos, depth, v);
        if (pos < s.size() && s[pos] == '-') {
            v = 0.0f;  // a leading or doubled minus acts as 0 minus ...
            return true;
        }
        return Fail(pos < s.size() ? EFormulaError::BadOperand : EFormulaError::MissingOperand, s.substr(pos));
    }

    const CFormulaValueProvider& values_;
    const CFormulaDialect& dialect_;
    CFormulaResult& result_;
};

}  // namespace

bool CChannelValues::ReferenceValue(std::string_view reference, float& value) const {
    if (reference.size() < 2) return false;
    std::string_view digits = reference.substr(2);
    size_t n = 0;
    size_t i = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        n = n * 10 + size_t(digits[i] - '0');
        if (n > values_.size()) return false;
    }
    if (n < 1 || n > values_.size()) return false;
    value = values_[n - 1];
    return true;
}

CFormulaResult EvaluateFormula(std::string_view formula, const CFormulaValueProvider& values,
                               const CFormulaDialect& dialect) {
    CFormulaResult result;
    CEvaluator e(values, dialect, result);
    float v = 0.0f;
    if (!e.Eval(formula, 0, v)) v = NullValue;
    if (dialect.nullPropagates && e.nullHit) v = NullValue;
    result.value = v;
    return result;
}

float EvaluateChannelFormula(std::string_view formula, std::span<const float> channelValues) {
    return EvaluateFormula(formula, CChannelValues(channelValues)).value;
}

}  // namespace sq
