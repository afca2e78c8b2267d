// libFuzzer target: the text-table reader on arbitrary bytes with each answer of the
// Import Data Dialog, read whole and in small blocks; both must give the same
// document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LineReader.h"
#include "io/TextImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int choice = data[0] % 4;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    sq::CStrataquillDoc whole, pieces;
    sq::CMemorySource a(bytes), b(bytes);
    sq::CFixedImportDataChoice ca(choice), cb(choice);
    sq::ReadTextTable(whole, a, ca);
    sq::ReadTextTable(pieces, b, cb, 3);
    if (whole.TraceCount() != pieces.TraceCount()) std::abort();
    for (size_t i = 0; i < whole.TraceCount(); ++i) {
        auto* x = dynamic_cast<const sq::CLineTrace*>(whole.TraceAt(i));
        auto* y = dynamic_cast<const sq::CLineTrace*>(pieces.TraceAt(i));
        if (!x || !y || x->name != y->name || x->units != y->units || x->trackIndex != y->trackIndex ||
            x->trackIndex < 0 || x->trackIndex > 3 || x->depths.size() != y->depths.size() ||
            x->values.size() != x->depths.size())
            std::abort();
    }
    return 0;
}
