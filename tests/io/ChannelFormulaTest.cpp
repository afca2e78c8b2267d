/*
 * Evaluates text formulas and compares the results with worked values and expected faults.
 * Formulas reach the evaluator in three ways: a call that returns a bare number, one that returns
 * value, error and text, and a compiled object run over several records. References in braces are
 * looked up through a provider, either a channel vector or a map of names. A dialect argument
 * decides how braces are read and whether NullValue spreads through the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/VerticalUnit.h"
#include "io/ChannelFormula.h"

using namespace sq;

namespace {

// References count from one, so channels[0] is {CH1}; {CH0} and numbers past the end are faults.
// An expected NullValue stands for a fault.
struct CFormulaCase {
    const char* formula;
    std::vector<float> channels;
    float expected;
};

class FormulaChannelEvaluation : public ::testing::TestWithParam<CFormulaCase> {};

TEST_P(FormulaChannelEvaluation, GivesTheValueOfStrictLeftToRightEvaluation) {
    const auto& c = GetParam();
    const float v = EvaluateChannelFormula(c.formula, c.channels);
    if (c.expected == NullValue) {
        EXPECT_EQ(v, NullValue) << c.formula;
    } else {
        // The tolerance is absolute up to 1 and relative above it: 1e-5 for an expected 0.785,
        // 2.5e-4 for 25.
        EXPECT_NEAR(v, c.expected, 1e-5f * std::max(1.0f, std::fabs(c.expected))) << c.formula;
    }
}

// Operators have no precedence: {CH1}+{CH2}*2 with 3 and 4 is (3+4)*2 = 14, and 1+2*3 is 9.
// Brackets alone change the order. A minus after another operator is no sign of the number, so
// 2*-3 is expected to give -3, not -6.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaChannelEvaluation,
    ::testing::Values(
        CFormulaCase{"{CH1}+{CH2}*2", {3, 4}, 14}, CFormulaCase{"SQRT({CH1})+1", {16}, 5},
        CFormulaCase{"1+2*3", {}, 9}, CFormulaCase{"2^3*2", {}, 16}, CFormulaCase{"COSH(0)", {}, 1},
        CFormulaCase{"SINH(1)", {}, std::sinh(1.0f)}, CFormulaCase{"COS(0)", {}, 1},
        CFormulaCase{"LN(EXP(2))", {}, 2}, CFormulaCase{"-{CH1}", {3}, -3}, CFormulaCase{"-3*2", {}, -6},
        CFormulaCase{"2*-3", {}, -3}, CFormulaCase{"1.5E-3*1000", {}, 1.5f}, CFormulaCase{"2.5e+1", {}, 25},
        CFormulaCase{"(1+2)*3", {}, 9}, CFormulaCase{"2*(1+2)", {}, 6}, CFormulaCase{"2 * ( 1 + 2 ) - 1", {}, 5},
        CFormulaCase{"ATAN(1)", {}, 0.78539816f}, CFormulaCase{"LOG(100)", {}, 2}, CFormulaCase{"ABS(-2)", {}, 2},
        CFormulaCase{"ACOS(1)+ASIN(0)+TAN(0)+SIN(0)", {}, 0}, CFormulaCase{"sqrt(9)", {}, 3},
        CFormulaCase{"SQRT (9)+{CH2}", {1, 2}, 5}, CFormulaCase{"1.0", {7}, 1},
        // faults give the error value
        CFormulaCase{"2 3", {}, NullValue}, CFormulaCase{"2+", {}, NullValue}, CFormulaCase{"", {}, NullValue},
        CFormulaCase{"{CH3}", {1, 2}, NullValue}, CFormulaCase{"{CH0}+1", {1}, NullValue},
        CFormulaCase{"FOO(1)", {}, NullValue}, CFormulaCase{"SQRT 4", {}, NullValue},
        CFormulaCase{"2*(3+4", {}, NullValue}, CFormulaCase{"1.2.3", {}, NullValue},
        CFormulaCase{".5", {}, NullValue}, CFormulaCase{"2,3", {}, NullValue}, CFormulaCase{"+3", {}, NullValue}));

TEST(FormulaChannel, AFaultInsideAGroupOnlyMakesThatGroupTheErrorValue) {
    EXPECT_FLOAT_EQ(EvaluateChannelFormula("1+(2+)*3", {}), (1.0f + NullValue) * 3.0f);
    // The faulty group yields NullValue, which is negative, so its square root is NaN and no
    // longer equals NullValue.
    EXPECT_TRUE(std::isnan(EvaluateChannelFormula("SQRT(2 3)", {})));  // not a number passes on
}

TEST(FormulaChannel, DeepNestingEndsWithTheErrorValueInsteadOfExhaustingTheStack) {
    // The brackets balance, so only the depth of nesting can make this formula fail.
    std::string f = std::string(100000, '(') + "1" + std::string(100000, ')');
    CFormulaResult r = EvaluateFormula(f, CChannelValues({}));
    EXPECT_FALSE(r.Ok());
}

TEST(FormulaChannel, ReportsTheFirstFault) {
    struct {
        const char* formula;
        EFormulaError error;
        const char* text;
    } cases[] = {
        {"2 3", EFormulaError::OperatorExpected, ""}, {"SQRT 4", EFormulaError::FunctionArgument, "SQRT"},
        {"1.2.3+1", EFormulaError::NotANumber, "1.2.3"}, {"(1", EFormulaError::NoMatchingBracket, ""},
        {"ABC", EFormulaError::BadOperand, "ABC"}, {"2*", EFormulaError::MissingOperand, ""},
        {"{CH9}", EFormulaError::UnknownReference, "CH9"}, {"1+2", EFormulaError::None, ""},
    };
    for (const auto& c : cases) {
        CFormulaResult r = EvaluateFormula(c.formula, CChannelValues({}));
        EXPECT_EQ(r.error, c.error) << c.formula;
        EXPECT_EQ(r.text, c.text) << c.formula;
    }
}

// Named values, as formula logs use them.
class CNamedValues : public CFormulaValueProvider {
public:
    std::map<std::string, float> values;
    // The lookup is exact, including case and blanks. On a miss v stays untouched and false makes
    // the evaluator report UnknownReference.
    bool ReferenceValue(std::string_view ref, float& v) const override {
        auto it = values.find(std::string(ref));
        if (it == values.end()) return false;
        v = it->second;
        return true;
    }
};

TEST(FormulaDialect, BracedNamesMayHoldBlanksAndOperatorsAndNullValuesPropagate) {
    CNamedValues names;
    names.values = {{"GR A-1", 10.0f}, {"RHOB", 2.0f}, {"BAD", NullValue}};
    CFormulaDialect logs{.braceRunsToClosingBrace = true, .nullPropagates = true};
    // The minus and the blank belong to the name here; left to right this is (10+10)*2 = 40.
    EXPECT_FLOAT_EQ(EvaluateFormula("{GR A-1}+{GR A-1}*2", names, logs).value, 40.0f);
    EXPECT_FLOAT_EQ(EvaluateFormula("({RHOB}-1)*2.65", names, logs).value, 2.65f);
    EXPECT_FLOAT_EQ(EvaluateFormula("SQRT(4)+{RHOB}", names, logs).value, 4.0f);
    // Taken as a number, NullValue*0+1 would be 1, so this result shows that the null spreads.
    EXPECT_EQ(EvaluateFormula("{BAD}*0+1", names, logs).value, NullValue);
    EXPECT_EQ(EvaluateFormula("1+SQRT({BAD})", names, logs).value, NullValue);
    EXPECT_EQ(EvaluateFormula("{gr a-1}", names, logs).error, EFormulaError::UnknownReference);
    // The channel dialect lets a NullValue reference go on as a number.
    EXPECT_FLOAT_EQ(EvaluateFormula("{BAD}*0+1", names).value, 1.0f);
}

}  // namespace

namespace {

// A formula read once gives, record after record, what reading it anew gives: values,
// faults and their texts.
TEST(CompiledFormula, EvaluatesEachRecordAsAFreshReadingWould) {
    const char* formulas[] = {"{CH1}+{CH2}*2", "SQRT({CH1})+(1", "(({CH1}-1)*2)+{CH9}", "SIN ({CH2}) 3",
                              "2*-3", "1.5E-3*{CH1}", "LOG({CH1})/({CH2}-{CH2})", "ABS", "x+1", "",
                              "((((2))))^2", "1.2.3+{CH1}"};
    const std::vector<std::vector<float>> records = {{3, 4}, {16, 0}, {NullValue, 2}, {-1, -2}};
    for (const char* f : formulas) {
        // One compiled object serves all the records, so anything left over from one evaluation
        // would show up as a difference in the next.
        const CCompiledFormula compiled(f);
        for (const auto& rec : records) {
            SCOPED_TRACE(std::string(f));
            const CFormulaResult once = compiled.Evaluate(CChannelValues(rec));
            const CFormulaResult fresh = EvaluateFormula(f, CChannelValues(rec));
            EXPECT_EQ(once.error, fresh.error);
            EXPECT_EQ(once.text, fresh.text);
            // NaN never equals itself, so it needs its own check, for example for the root of -1.
            if (std::isnan(fresh.value)) EXPECT_TRUE(std::isnan(once.value));
            else EXPECT_EQ(once.value, fresh.value);
        }
    }
    // Nesting beyond the limit is a fault wherever it is met.
    std::string deep = "1";
    // The constructor accepts the formula; the fault appears only when it is evaluated.
    for (int i = 0; i < 150; ++i) deep = "(" + deep + ")";
    const CCompiledFormula compiled(deep);
    EXPECT_EQ(compiled.Evaluate(CChannelValues({})).error, EFormulaError::TooDeep);
}

}  // namespace
