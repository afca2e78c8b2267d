// Fuzz target: the document file reader and the clipboard container reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    {
        sq::CStrataquillDoc doc;
        std::string error;
        if (sq::DeserializeDocument(bytes, doc, error)) {
            // Whatever was read must write back and read again.
            auto again = sq::SerializeDocument(doc);
            sq::CStrataquillDoc doc2;
            if (!sq::DeserializeDocument(again, doc2, error)) __builtin_trap();
            for (size_t i = 0; i < doc2.TraceCount(); ++i) {
                const sq::CTrace* t = doc2.TraceAt(i);
                int lo, hi;
                t->FindBracket(t->FirstDepth() + 0.5f, lo, hi);
                t->MeanStep();
            }
        }
    }
    {
        sq::CStrataquillDoc doc;
        sq::CNullSink sink(true);
        doc.PasteContainer(bytes, sink);
    }
    return 0;
}
