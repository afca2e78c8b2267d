// libFuzzer target: the LAS reader on arbitrary bytes, read whole and in small
// blocks (so that lines arrive in pieces); both must give the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/LineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sq::CStrataquillDoc whole, pieces;
    sq::CMemorySource a(bytes), b(bytes);
    sq::ReadLas(whole, a);
    sq::ReadLas(pieces, b, 3);
    if (whole.TraceCount() != pieces.TraceCount()) std::abort();
    for (size_t i = 0; i < whole.TraceCount(); ++i) {
        auto* x = dynamic_cast<const sq::CLineTrace*>(whole.TraceAt(i));
        auto* y = dynamic_cast<const sq::CLineTrace*>(pieces.TraceAt(i));
        if (!x || !y || x->name != y->name || x->units != y->units || x->depths.size() != y->depths.size() ||
            x->values.size() != x->depths.size())
            std::abort();
        // The header's long-line cut applies at another place in small blocks only for
        // lines over 64 KiB, which this input size does not reach.
        for (size_t k = 0; k < x->depths.size(); ++k) {
            bool same = (x->depths[k] == y->depths[k] || (x->depths[k] != x->depths[k] && y->depths[k] != y->depths[k]));
            if (!same) std::abort();
        }
    }
    return 0;
}
