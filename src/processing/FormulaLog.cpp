/*
 * Builds a new line trace by evaluating an expression at successive depths of a document, and
 * keeps named formulas in a repository table. CheckFormulaLog tests the text with its operands
 * turned into numbers and then looks the operands up; AddFormulaLog compiles the text once and
 * evaluates it at each output depth. Between the two sits a value provider that must be moved to a
 * depth before the formula is evaluated there. Call the check first, because AddFormulaLog leaves
 * out operands it cannot find without reporting them. The store at the end works on formula
 * records only and touches no document.
 */
#include "processing/FormulaLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/MethodTraces.h"

namespace sq {

namespace {

// Every step of the trace's positions within 1 % of the first step; at least two
// samples.
bool IsRegularlySampled(const CTrace& t) {
    const size_t n = t.SampleCount();
    if (n < 2) return false;
    // Subtracted in double, so that rounding of the difference does not eat into the 1 %
    // tolerance.
    const double s = static_cast<double>(t.DepthAt(1)) - t.DepthAt(0);
    // Written as a negation so that a NaN step is refused together with a zero one.
    if (!(std::fabs(s) > 0.0) || !std::isfinite(s)) return false;
    for (size_t i = 2; i < n; ++i) {
        const double d = static_cast<double>(t.DepthAt(i)) - t.DepthAt(i - 1);
        // Compared with the first step, not the previous one, so a slow drift is noticed: with a
        // first step of 0.1, a step of 0.102 fails.
        if (std::fabs(d - s) > 0.01 * std::fabs(s)) return false;
    }
    return true;
}

constexpr const char* kDepthRangeMessage = "Error: at least one log must be used in the formula to provide depth range.";

// The formula with every braced operand replaced by " 1.0 ", for the syntax check.
std::string SyntaxTestText(const std::string& formula) {
    std::string out;
    size_t i = 0;
    while (i < formula.size()) {
        if (formula[i] == '{') {
            size_t close = formula.find('}', i + 1);
            if (close != std::string::npos) {
                // The spaces keep the number apart from its neighbours: "2{A}" becomes "2 1.0 "
                // and not "21.0", which would hide the missing operator. An opening brace that is
                // never closed is copied as it stands, for the evaluator to judge.
                out += " 1.0 ";
                i = close + 1;
                continue;
            }
        }
        out += formula[i++];
    }
    return out;
}

// Used for the syntax check, where closed operands are already numbers; a reference that is still
// asked for has no value.
class CNoOperands : public CFormulaValueProvider {
public:
    bool ReferenceValue(std::string_view, float&) const override { return false; }
};

// The operands' values at the current depth, read with one sampler cursor per trace.
class COperandValues : public CFormulaValueProvider {
public:
    struct COperand {
        COperand(std::string n, const CLineTrace& t) : name(std::move(n)), sampler(t) {}
        std::string name;
        CTraceSampler sampler;
        float value = NullValue;
    };
    // Held by pointer, so that an operand and its sampler stay at one address while the list
    // grows.
    std::vector<std::unique_ptr<COperand>> operands;

    void Add(const std::string& name, const CLineTrace& trace) {
        // An operand used twice, as in {A}*{A}, gets one sampler and is read once per depth.
        for (const auto& o : operands)
            if (o->name == name) return;
        operands.push_back(std::make_unique<COperand>(name, trace));
    }
    // Reads every operand at d; false when one of them is missing there.
    bool MoveTo(float d) {
        bool all = true;
        // Does not stop at the first missing operand: the others are still read, so no value is
        // left over from an earlier depth.
        for (auto& o : operands) {
            o->value = o->sampler.ValueAtDepth(d);
            if (IsNull(o->value) || !std::isfinite(o->value)) all = false;
        }
        return all;
    }
    bool ReferenceValue(std::string_view reference, float& value) const override {
        // Gives the value stored by the last MoveTo; before the first one it is NullValue. Names
        // must match exactly, case included.
        for (const auto& o : operands)
            if (o->name == reference) {
                value = o->value;
                return true;
            }
        return false;
    }
};

}  // namespace

std::vector<std::string> FormulaOperandNames(const std::string& formula) {
    std::vector<std::string> names;
    size_t i = 0;
    while ((i = formula.find('{', i)) != std::string::npos) {
        size_t close = formula.find('}', i + 1);
        if (close == std::string::npos) break;
        // The name runs to the first closing brace, whatever lies between: "{A{B}" gives the
        // single name "A{B".
        names.push_back(formula.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return names;
}

std::string FormulaReading(const std::string& formula) {
    return CCompiledFormula(formula, FormulaLogDialect()).Reading();
}

std::string FormulaOrderNotice(const std::string& formula) {
    if (!CCompiledFormula(formula, FormulaLogDialect()).MixesPrecedence()) return "";
    // With {A} = 1 and {B} = 3 the formula {A}+{B}*2 gives 8 here, where the usual precedence
    // gives 7.
    return "Note: operators are applied strictly from left to right, without precedence: "
           "{A}+{B}*2 means ({A}+{B})*2.  Use parentheses for another order.";
}

std::string FormulaSyntaxMessage(const CFormulaResult& result) {
    switch (result.error) {
    case EFormulaError::None: return "";
    case EFormulaError::NotANumber: return "Syntax error: " + result.text + " is not a number.";
    case EFormulaError::FunctionArgument: return "Syntax error: incorrect argument for function call.";
    case EFormulaError::NoMatchingBracket: return "Syntax error: matching bracket not found.";
    case EFormulaError::OperatorExpected: return "Syntax error: unrecognized operand.";
    case EFormulaError::BadOperand:
    case EFormulaError::MissingOperand:
    case EFormulaError::UnknownReference:
    case EFormulaError::TooDeep: return "Syntax error.";
    }
    return "Syntax error.";
}

std::vector<std::string> CheckFormulaLog(const CStrataquillDoc& doc, const std::string& logName,
                                         const std::string& formula) {
    std::vector<std::string> messages;
    if (logName.empty()) messages.emplace_back("Error: no name entered for new log.");
    if (formula.find('{') == std::string::npos) messages.emplace_back(kDepthRangeMessage);
    // The later checks need a formula with an operand, so both early faults are reported together
    // and the rest is left until they are gone.
    if (!messages.empty()) return messages;

    // Only the error of this evaluation counts; its value comes from the substituted 1.0 and is
    // dropped.
    CFormulaResult syntax = EvaluateFormula(SyntaxTestText(formula), CNoOperands(), FormulaLogDialect());
    if (!syntax.Ok()) {
        messages.push_back(FormulaSyntaxMessage(syntax));
        return messages;
    }
    for (const auto& name : FormulaOperandNames(formula)) {
        if (!FindLineTrace(doc, name)) {
            messages.emplace_back("Error: Specified trace in formula not found in document.");
            break;
        }
    }
    return messages;
}

CFormulaGrid FormulaLogGrid(const CStrataquillDoc& doc) {
    CFormulaGrid g;
    g.t0 = doc.FirstDepthMin();
    g.last = doc.LastDepthMax();
    // The absolute value gives a positive step for a trace stored from the bottom up as well.
    g.step = doc.traces.empty() ? 0.0 : std::fabs(doc.traces.front()->MeanStep());
    if (!(g.step > 0.0) || !std::isfinite(g.step)) g.step = 0.01;
    return g;
}

double CFormulaGrid::SampleCount() const {
    if (!std::isfinite(t0) || !std::isfinite(last)) return 0.0;
    // An estimate with room to spare: 0 to 10 in steps of 0.5 gives 22, while the loop in
    // AddFormulaLog appends 20. It is at least 1 because that loop appends before it tests for the
    // end.
    return std::max(1.0, (last - t0) / step + 2.0);
}

CLineTrace* AddFormulaLog(CStrataquillDoc& doc, const std::string& logName, const std::string& units,
                          const std::string& formula) {
    COperandValues values;
    for (const auto& name : FormulaOperandNames(formula))
        if (const CLineTrace* t = FindLineTrace(doc, name)) values.Add(name, *t);

    // Read before the new trace is added, which would otherwise take part in the document's range.
    const CFormulaGrid grid = FormulaLogGrid(doc);
    const double t0 = grid.t0, last = grid.last, step = grid.step;
    const CTrace* first = doc.traces.empty() ? nullptr : doc.traces.front().get();

    auto trace = MakeOutputTrace(doc, logName, units);
    const CFormulaDialect dialect = FormulaLogDialect();
    const CCompiledFormula compiled(formula, dialect);
    // A missing operand or a failed evaluation makes this one sample missing and the log goes on.
    // The branches below ask for depths from shallow to deep.
    auto valueAt = [&](float d) {
        if (!values.MoveTo(d)) return NullValue;
        CFormulaResult r = compiled.Evaluate(values);
        return r.Ok() ? StoredValue(r.value) : NullValue;
    };
    // Needs depths that increase; a regular trace stored from the bottom up takes the grid branch
    // instead.
    if (first && IsRegularlySampled(*first) && first->DepthAt(1) > first->DepthAt(0)) {
        // The first trace's own positions (its stored depths, so that a 0.1 m log gives
        // 5.0, 5.1, ... exactly), continued by its step above and below to cover the
        // document's range.
        const size_t n = first->SampleCount();
        // The mean over the whole trace evens out the rounding of single stored depths. The
        // regularity test has already ensured n >= 2, so the divisor is not zero.
        const double s = (static_cast<double>(first->DepthAt(n - 1)) - first->DepthAt(0)) / static_cast<double>(n - 1);
        std::vector<float> above;
        // Half a step of margin keeps a position that misses t0 by rounding. With a first depth of
        // 5.0, t0 = 4.0 and s = 0.5 it takes 4.5 and 4.0 and stops at 3.5. The bound on k ends the
        // loop if the step is tiny against the range.
        for (int64_t k = 1; first->DepthAt(0) - static_cast<double>(k) * s > t0 - s / 2 && k < 100000000; ++k)
            above.push_back(static_cast<float>(first->DepthAt(0) - static_cast<double>(k) * s));
        // Collected upwards, so appended in reverse to keep the new trace's depths increasing.
        for (auto it = above.rbegin(); it != above.rend(); ++it) AppendAtDisplayDepth(*trace, *it, valueAt(*it));
        for (size_t i = 0; i < n; ++i) trace->AppendSample(first->depths[i], valueAt(first->DepthAt(i)));
        const double end = first->DepthAt(n - 1);
        // Tests the position before the new one. With end = 10, last = 11.2 and s = 0.5 it adds
        // 10.5 and 11.0, then stops because 11.0 is within half a step of last.
        for (int64_t k = 1; end + static_cast<double>(k - 1) * s < last - s / 2 && k < 100000000; ++k) {
            const float d = static_cast<float>(end + static_cast<double>(k) * s);
            AppendAtDisplayDepth(*trace, d, valueAt(d));
        }
    } else if (std::isfinite(t0) && std::isfinite(last)) {
        const double expected = grid.SampleCount();
        // The reservation only saves reallocations; the limits keep an extreme estimate from being
        // cast and allocated.
        if (expected > 0.0 && expected < 1e9) {
            trace->depths.reserve(static_cast<size_t>(expected));
            trace->values.reserve(static_cast<size_t>(expected));
        }
        for (int64_t k = 1;; ++k) {
            const float d = static_cast<float>(t0 + static_cast<double>(k) * step);
            AppendAtDisplayDepth(*trace, d, valueAt(d));
            // Compared as floats, the precision of d, so that rounding of last does not add a
            // further sample. At least one sample is appended, one step below t0.
            if (!(static_cast<float>(last) > d)) break;
        }
    }
    // The document takes ownership; the returned pointer refers to the trace it now holds.
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(trace), kLineTraceKind, 0));
}

std::vector<std::string> CFormulaLogStore::Names() {
    std::vector<std::string> names;
    for (const auto& r : set_.Walk()) names.push_back(r.name);
    return names;
}

// Reports a bad name and a formula without an operand in one go. Only the presence of "{" is
// tested, so a formula with a syntax fault can be stored; CheckFormulaLog finds it when the
// formula is used.
bool CFormulaLogStore::AddNew(const std::string& newName, const std::string& logName, const std::string& formula,
                              const std::string& description, CMessageSink& sink) {
    bool ok = true;
    if (newName.empty()) {
        sink.Warn("Error: no name specified.");
        ok = false;
    } else if (set_.FindByName(newName)) {
        sink.Warn("Error: a model with this name already exists in the repository!");
        ok = false;
    }
    if (formula.find('{') == std::string::npos) {
        sink.Warn(kDepthRangeMessage);
        ok = false;
    }
    if (!ok) return false;
    CFormulaLogRecord r;
    r.name = newName;
    r.logName = logName;
    r.formula = formula;
    r.description = description;
    set_.Add(r);
    return true;
}

bool CFormulaLogStore::Save(const std::string& selected, const std::string& logName, const std::string& formula,
                            const std::string& description, CMessageSink& sink) {
    std::optional<CFormulaLogRecord> r = selected.empty() ? std::nullopt : set_.FindByName(selected);
    if (!r) {
        sink.Warn("Error: No formula selected.");
        return false;
    }
    if (formula.find('{') == std::string::npos) {
        sink.Warn(kDepthRangeMessage);
        return false;
    }
    // Changes the record that was read, so its name and id stay and Change rewrites the same row.
    r->logName = logName;
    r->formula = formula;
    r->description = description;
    return set_.Change(*r);
}

bool CFormulaLogStore::Delete(const std::string& selected) {
    if (selected.empty()) return false;
    std::optional<CFormulaLogRecord> r = set_.FindByName(selected);
    // Deletes by the id of the record found; an unknown name gives false without a message.
    return r && set_.Delete(r->id);
}

}  // namespace sq
