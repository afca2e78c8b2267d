// run unit-conversion: converts the values of one line trace into another unit of its
// family and writes the document. Without --units it lists the units offered.
#include <cstdio>

#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "units/UnitConversion.h"

namespace sq::cli {
namespace {

int RunUnitConversionCommand(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    CUnitConversionParams p;
    p.traceIndex = ParseInt(Required(a, "--trace"), "trace index");
    p.newUnits = a.Get("--units");
    const CTrace* trace = doc.TraceAt(static_cast<size_t>(p.traceIndex < 0 ? doc.TraceCount() : size_t(p.traceIndex)));
    if (trace && p.newUnits.empty()) {
        std::printf("%s\n", UnitConversionLabel(trace->units).c_str());
        for (const auto& u : FamilyUnits(ClassifyUnit(trace->units).family)) std::printf("  %s\n", u.c_str());
        return 0;
    }
    std::string out = Required(a, "-o");
    CConsoleSink sink(AnswerFromArgs(a));
    if (!RunUnitConversion(doc, p, sink)) return 1;
    SaveOrFail(doc, out);
    return 0;
}

CCommandRegistrar unitConversion{{"run unit-conversion", "DOC.stv --trace INDEX [--units UNIT -o OUT.stv]",
                                   {"--trace", "--units", "-o"}, RunUnitConversionCommand}};

}  // namespace
}  // namespace sq::cli
