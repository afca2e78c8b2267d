#include "io/ChannelFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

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

// Index of the parenthesis closing the one at `open`, or npos.
size_t MatchingParen(std::string_view s, size_t open, const CFormulaDialect& dialect) {
    int level = 0;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' && dialect.braceRunsToClosingBrace) {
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

}  // namespace

// The parsed form: every expression level is a list of operands, each with the
// operator that joins it to the value so far. A fault met while reading a level ends
// that level with a fault operand, so evaluation meets it exactly where reading the
// text from left to right would.
struct CCompiledFormula::COperand {
    enum class Kind { Number, Reference, Group, Function, Zero, Fault };
    Kind kind = Kind::Number;
    char op = 0;        // '+', '-', '*', '/', '^'; 0 for the first operand
    float number = 0.0f;
    std::string text;   // the reference, or the fault's text
    size_t expr = 0;    // Group, Function: the inner expression
    int function = 0;   // Function: an EFunction
    EFormulaError fault = EFormulaError::None;
};

struct CCompiledFormula::CExpr {
    std::vector<COperand> operands;
};

namespace {

// Reads the text into expressions, as the evaluator reads it.
class CFormulaParser {
public:
    CFormulaParser(const CFormulaDialect& dialect, std::vector<CCompiledFormula::CExpr>& exprs)
        : dialect_(dialect), exprs_(exprs) {}

    using COperand = CCompiledFormula::COperand;
    using Kind = COperand::Kind;

    size_t Expr(std::string_view s, int depth) {
        const size_t index = exprs_.size();
        exprs_.emplace_back();
        std::vector<COperand> ops;
        if (depth > kMaxNesting) {
            ops.push_back(Fault(EFormulaError::TooDeep));
        } else {
            size_t pos = 0;
            COperand first = Operand(s, pos, depth);
            const bool failed = first.kind == Kind::Fault;
            ops.push_back(std::move(first));
            while (!failed) {
                while (pos < s.size() && IsSpace(s[pos])) ++pos;
                if (pos >= s.size()) break;
                const char op = s[pos];
                if (!IsOperator(op)) {
                    ops.push_back(Fault(EFormulaError::OperatorExpected));
                    break;
                }
                ++pos;
                COperand next = Operand(s, pos, depth);
                next.op = op;
                const bool stop = next.kind == Kind::Fault;
                ops.push_back(std::move(next));
                if (stop) break;
            }
        }
        exprs_[index].operands = std::move(ops);
        return index;
    }

private:
    static COperand Fault(EFormulaError e, std::string_view text = {}) {
        COperand o;
        o.kind = Kind::Fault;
        o.fault = e;
        o.text = std::string(text);
        return o;
    }

    // A parenthesised text starting at s[pos] == '(': an operand of `kind` over the
    // inner expression, pos after the ')'.
    COperand Group(std::string_view s, size_t& pos, int depth, Kind kind) {
        size_t close = MatchingParen(s, pos, dialect_);
        if (close == std::string_view::npos) return Fault(EFormulaError::NoMatchingBracket);
        COperand o;
        o.kind = kind;
        o.expr = Expr(s.substr(pos + 1, close - pos - 1), depth + 1);
        pos = close + 1;
        return o;
    }

    static COperand Reference(std::string_view inner) {
        COperand o;
        o.kind = Kind::Reference;
        o.text = std::string(inner);
        return o;
    }

    COperand Operand(std::string_view s, size_t& pos, int depth) {
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        if (dialect_.braceRunsToClosingBrace && pos < s.size() && s[pos] == '{') {
            size_t close = s.find('}', pos + 1);
            if (close == std::string_view::npos) return Fault(EFormulaError::BadOperand, s.substr(pos));
            std::string_view inner = s.substr(pos + 1, close - pos - 1);
            pos = close + 1;
            return Reference(inner);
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
                return Fault(EFormulaError::NotANumber, t);
            }
            COperand o;
            o.number = static_cast<float>(d);
            o.text = std::string(t);  // as written, for the reading
            return o;
        }
        if (text.size() > 2 && text[0] == '{') {
            std::string_view inner = text.substr(1);
            size_t close = inner.find('}');
            if (close != std::string_view::npos) inner = inner.substr(0, close);
            return Reference(inner);
        }
        if (!text.empty()) {
            for (const auto& fn : kFunctions) {
                if (!StartsWithUpper(text, fn.name)) continue;
                if (pos >= s.size() || s[pos] != '(') return Fault(EFormulaError::FunctionArgument, text);
                COperand o = Group(s, pos, depth, Kind::Function);
                o.function = static_cast<int>(fn.f);
                return o;
            }
            return Fault(EFormulaError::BadOperand, text);
        }
        if (pos < s.size() && s[pos] == '(') return Group(s, pos, depth, Kind::Group);
        if (pos < s.size() && s[pos] == '-') {
            COperand o;
            o.kind = Kind::Zero;  // a leading or doubled minus acts as 0 minus ...
            return o;
        }
        return Fault(pos < s.size() ? EFormulaError::BadOperand : EFormulaError::MissingOperand, s.substr(pos));
    }

    const CFormulaDialect& dialect_;
    std::vector<CCompiledFormula::CExpr>& exprs_;
};

}  // namespace

CCompiledFormula::CCompiledFormula(std::string_view formula, const CFormulaDialect& dialect) : dialect_(dialect) {
    CFormulaParser parser(dialect_, exprs_);
    parser.Expr(formula, 0);
}

CCompiledFormula::~CCompiledFormula() = default;
CCompiledFormula::CCompiledFormula(CCompiledFormula&&) noexcept = default;
CCompiledFormula& CCompiledFormula::operator=(CCompiledFormula&&) noexcept = default;

namespace {
struct CEvalState {
    const CFormulaValueProvider& values;
    CFormulaResult& result;
    bool nullHit = false;
    bool Fail(EFormulaError e, const std::string& text) {
        if (result.error == EFormulaError::None) {
            result.error = e;
            result.text = text;
        }
        return false;
    }
};
}  // namespace

bool CCompiledFormula::EvalExpr(size_t index, void* stateIn, float& out) const {
    auto& state = *static_cast<CEvalState*>(stateIn);
    float acc = 0.0f;
    for (const COperand& o : exprs_[index].operands) {
        float v = 0.0f;
        switch (o.kind) {
        case COperand::Kind::Number: v = o.number; break;
        case COperand::Kind::Zero: v = 0.0f; break;
        case COperand::Kind::Fault: return state.Fail(o.fault, o.text);
        case COperand::Kind::Reference:
            if (!state.values.ReferenceValue(o.text, v)) return state.Fail(EFormulaError::UnknownReference, o.text);
            if (dialect_.nullPropagates && v == NullValue) state.nullHit = true;
            break;
        case COperand::Kind::Group:
        case COperand::Kind::Function:
            // A fault inside only makes this group's value NullValue; the outer text goes on.
            if (!EvalExpr(o.expr, stateIn, v)) v = NullValue;
            if (dialect_.nullPropagates && v == NullValue) state.nullHit = true;
            if (o.kind == COperand::Kind::Function) v = Apply(static_cast<EFunction>(o.function), v);
            break;
        }
        switch (o.op) {
        case 0: acc = v; break;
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

CFormulaResult CCompiledFormula::Evaluate(const CFormulaValueProvider& values) const {
    CFormulaResult result;
    CEvalState state{values, result};
    float v = 0.0f;
    if (!EvalExpr(0, &state, v)) v = NullValue;
    if (dialect_.nullPropagates && state.nullHit) v = NullValue;
    result.value = v;
    return result;
}

namespace {
int Binding(char op) { return op == '^' ? 3 : (op == '*' || op == '/') ? 2 : 1; }
}  // namespace

bool CCompiledFormula::ReadExpr(size_t index, std::string& out) const {
    std::string acc;
    for (const COperand& o : exprs_[index].operands) {
        std::string v;
        switch (o.kind) {
        case COperand::Kind::Number: v = o.text; break;
        case COperand::Kind::Zero: v = "0"; break;
        case COperand::Kind::Fault: return false;
        case COperand::Kind::Reference: v = "{" + o.text + "}"; break;
        case COperand::Kind::Group:
            if (!ReadExpr(o.expr, v)) return false;
            break;
        case COperand::Kind::Function: {
            std::string inner;
            if (!ReadExpr(o.expr, inner)) return false;
            // The call's own parentheses stand for the group's.
            if (inner.size() > 1 && inner.front() == '(' && exprs_[o.expr].operands.size() > 1)
                inner = inner.substr(1, inner.size() - 2);
            for (const auto& fn : kFunctions)
                if (static_cast<int>(fn.f) == o.function) v = fn.name;
            v += "(" + inner + ")";
            break;
        }
        }
        acc = o.op == 0 ? v : "(" + acc + " " + o.op + " " + v + ")";
    }
    out = std::move(acc);
    return true;
}

std::string CCompiledFormula::Reading() const {
    std::string out;
    return !exprs_.empty() && ReadExpr(0, out) ? out : std::string();
}

bool CCompiledFormula::MixesPrecedence() const {
    for (const CExpr& e : exprs_) {
        int loosest = 4;  // the loosest operator so far in this group
        for (size_t i = 0; i < e.operands.size(); ++i) {
            const char op = e.operands[i].op;
            if (op == 0) continue;
            // 0 - x after a leading minus reads the same either way.
            if (i == 1 && e.operands[0].kind == COperand::Kind::Zero && op == '-') continue;
            const int b = Binding(op);
            if (b > loosest) return true;
            loosest = std::min(loosest, b);
        }
    }
    return false;
}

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
    return CCompiledFormula(formula, dialect).Evaluate(values);
}

float EvaluateChannelFormula(std::string_view formula, std::span<const float> channelValues) {
    return EvaluateFormula(formula, CChannelValues(channelValues)).value;
}

}  // namespace sq
