#pragma once
// Formula logs: a new line trace computed sample by sample from an expression over the
// document's line traces ({NAME} operands, exact case), with the evaluator of the
// raw-data channel formulas in its formula-log dialect; and the FormulaLogs table of
// the repository where formulas are kept under a name.
#include <optional>
#include <string>
#include <vector>

#include "io/ChannelFormula.h"
#include "repository/Repository.h"

namespace sq {

class CStrataquillDoc;
class CLineTrace;
class CMessageSink;

// The dialect of formula logs: braced names run to the first closing brace, and a
// missing operand, argument or group makes the whole result missing.
inline CFormulaDialect FormulaLogDialect() {
    CFormulaDialect d;
    d.braceRunsToClosingBrace = true;
    d.nullPropagates = true;
    return d;
}

// The names between braces, in order (a name used twice is listed twice); an opening
// brace without a closing one ends the list.
std::vector<std::string> FormulaOperandNames(const std::string& formula);

// How the formula is evaluated, fully parenthesised ("((0.35 - {Gamma}) / 600)"); empty
// when it has a syntax fault.
std::string FormulaReading(const std::string& formula);
// The dialog's notice when + or - meets * or / (or ^) without parentheses so that the
// left-to-right order differs from the usual one; empty otherwise.
std::string FormulaOrderNotice(const std::string& formula);

// The message box text of a syntax fault; "" when the result has none.
std::string FormulaSyntaxMessage(const CFormulaResult& result);

// The checks of the dialog's OK, in order: the new log's name and a trace operand (both
// reported), then the syntax (operands replaced by 1.0), then the lookup of every
// operand among the line traces. Empty when the log can be computed.
std::vector<std::string> CheckFormulaLog(const CStrataquillDoc& doc, const std::string& logName,
                                         const std::string& formula);

// The grid of a formula log: one step of the document's first trace below the
// shallowest first depth, on to the first step at or below the deepest last depth
// (both taken before the new trace joins the document). Depths are t0 + k * step, so
// that a long log does not drift by accumulated rounding.
struct CFormulaGrid {
    double t0 = 0.0, last = 0.0, step = 0.01;
    // The samples of the grid (at most one more than it will hold); 0 when its ends
    // are not finite numbers.
    double SampleCount() const;
};
CFormulaGrid FormulaLogGrid(const CStrataquillDoc& doc);

// Computes the formula log and adds it to the document (Left track). Call
// CheckFormulaLog first; returns the new trace. The log lies on the sample positions of
// the document's first trace when that trace is regularly sampled (the same stored
// depths, continued by its step to cover the document's range); otherwise on the grid.
CLineTrace* AddFormulaLog(CStrataquillDoc& doc, const std::string& logName, const std::string& units,
                          const std::string& formula);

// The stored formulas of the FormulaLogs table, with the dialog's Add New, Save and
// Delete. Database faults throw CRepositoryError (the caller reports them).
class CFormulaLogStore {
public:
    explicit CFormulaLogStore(CRepository& repository) : set_(repository) {}
    bool Open(CMessageSink& sink) { return set_.Open(sink); }
    // The Name of every record, in table order.
    std::vector<std::string> Names();
    std::optional<CFormulaLogRecord> Find(const std::string& name) { return set_.FindByName(name); }
    // Adds a record named newName; false with the messages when refused.
    bool AddNew(const std::string& newName, const std::string& logName, const std::string& formula,
                const std::string& description, CMessageSink& sink);
    // Rewrites the record of the selected name; false with the messages when refused.
    bool Save(const std::string& selected, const std::string& logName, const std::string& formula,
              const std::string& description, CMessageSink& sink);
    // Deletes the record of the selected name; false when there is none.
    bool Delete(const std::string& selected);

private:
    CFormulaLogRepository set_;
};

}  // namespace sq
