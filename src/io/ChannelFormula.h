#pragma once
// Evaluator of the formula expressions of raw-data channels and formula logs:
// numbers, braced references, the functions LN ABS COS SIN TAN EXP LOG ACOS ASIN ATAN
// COSH SINH SQRT, parentheses, and the operators + - * / ^ applied strictly from left
// to right (no precedence). All arithmetic is single precision. A fault gives
// NullValue (-9999.99) and is described in the result.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

// Supplies the values of braced references. `reference` is the text between the
// braces (for "{CH3}" it is "CH3"). Returns false when the reference names nothing;
// the formula's result is then NullValue.
class CFormulaValueProvider {
public:
    virtual ~CFormulaValueProvider() = default;
    virtual bool ReferenceValue(std::string_view reference, float& value) const = 0;
};

// Raw-data channels: "{CHn}" is the current value of channel n (from 1); the two
// characters after the brace are skipped and the digits up to the next brace give n.
class CChannelValues : public CFormulaValueProvider {
public:
    explicit CChannelValues(std::span<const float> values) : values_(values) {}
    bool ReferenceValue(std::string_view reference, float& value) const override;

private:
    std::span<const float> values_;
};

// How an expression is read. The defaults are those of raw-data channel formulas.
struct CFormulaDialect {
    // true: a braced operand runs from '{' to the first '}' (names may hold blanks and
    // operator characters, as formula logs allow); false: it ends like any operand.
    bool braceRunsToClosingBrace = false;
    // true: a reference, function argument or parenthesised group whose value is
    // NullValue makes the whole result NullValue; false: the value goes on as a number.
    bool nullPropagates = false;
};

// What went wrong, first fault only.
enum class EFormulaError {
    None,
    NotANumber,          // a number literal that does not convert (literal in `text`)
    FunctionArgument,    // a function name without an opening parenthesis
    NoMatchingBracket,   // an opening parenthesis without its closing one
    OperatorExpected,    // a character other than an operator where one is expected
    BadOperand,          // an operand that is no number, reference, call or group
    MissingOperand,      // the text ends where an operand is expected
    UnknownReference,    // the provider knows no such reference
    TooDeep,             // parentheses nested beyond the evaluator's limit
};

struct CFormulaResult {
    float value = 0.0f;
    EFormulaError error = EFormulaError::None;
    std::string text;  // the offending literal for NotANumber
    bool Ok() const { return error == EFormulaError::None; }
};

// A formula read once and evaluated many times (one channel or formula log over every
// record or depth): the same results, faults and texts as EvaluateFormula.
class CCompiledFormula {
public:
    explicit CCompiledFormula(std::string_view formula, const CFormulaDialect& dialect = {});
    ~CCompiledFormula();
    CCompiledFormula(CCompiledFormula&&) noexcept;
    CCompiledFormula& operator=(CCompiledFormula&&) noexcept;
    CFormulaResult Evaluate(const CFormulaValueProvider& values) const;
    // The formula as it is evaluated, every operation in parentheses and operators
    // between blanks: "0.35-{Gamma}/600" reads "((0.35 - {Gamma}) / 600)"; a leading
    // minus shows as "0 -". Empty when the text has a fault anywhere.
    std::string Reading() const;
    // True when, within one group, an operator that binds tighter by the usual rules
    // (^ over * and /, those over + and -) follows a looser one, as in {A}+{B}*2: the
    // left-to-right result then differs from the usual reading.
    bool MixesPrecedence() const;

    struct COperand;
    struct CExpr;

private:
    bool EvalExpr(size_t index, void* state, float& out) const;
    bool ReadExpr(size_t index, std::string& out) const;
    CFormulaDialect dialect_;
    std::vector<CExpr> exprs_;  // [0] is the whole formula
};

// Evaluates `formula`. Function names are matched in upper case; channel formulas
// from a raw-data header are already upper case.
CFormulaResult EvaluateFormula(std::string_view formula, const CFormulaValueProvider& values,
                               const CFormulaDialect& dialect = {});

// The value as a raw-data channel gets it (NullValue for a fault at the outer level).
float EvaluateChannelFormula(std::string_view formula, std::span<const float> channelValues);

}  // namespace sq
