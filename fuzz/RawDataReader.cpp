// Fuzz target: the raw-data import (record stream, header, recognition and every
// reader) and the channel-formula evaluator.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentFile.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/ChannelFormula.h"
#include "io/ProbeSonic.h"
#include "io/ProbeSpectral.h"
#include "io/RawDataImport.h"
#include "io/RawDataMultichannel.h"

namespace {

// Whatever a reader made must be a document that writes and reads back.
void CheckDocument(const sq::CStrataquillDoc& doc) {
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const sq::CTrace* t = doc.TraceAt(i);
        for (size_t k = 1; k < t->depths.size(); ++k)
            if (!(t->depths[k - 1] < t->depths[k])) __builtin_trap();  // samples are kept in increasing order
    }
    std::vector<uint8_t> bytes = sq::SerializeDocument(doc);
    sq::CStrataquillDoc again;
    std::string error;
    if (!sq::DeserializeDocument(bytes, again, error)) __builtin_trap();
    if (again.TraceCount() != doc.TraceCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    sq::CNullSink sink;
    {
        sq::CStrataquillDoc doc;
        sq::ImportRawDataBytes(doc, bytes, "fuzz.rd", sink);
        CheckDocument(doc);
    }
    // Every reader on every input, whatever its header selects.
    using Reader = void (*)(sq::CStrataquillDoc&, std::span<const uint8_t>, sq::CMessageSink&);
    for (Reader read : {Reader(sq::ReadMultichannel), Reader(sq::ReadFullWaveformSonic),
                        Reader(sq::ReadTwoSidedSonic), Reader(sq::ReadSpectralGamma)}) {
        sq::CStrataquillDoc doc;
        read(doc, bytes, sink);
        CheckDocument(doc);
    }
    // The input as a formula over three channels.
    const float channels[3] = {1.5f, -2.0f, 1000.0f};
    std::string_view text(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
    sq::EvaluateChannelFormula(text, channels);
    sq::EvaluateFormula(text, sq::CChannelValues(channels), {.braceRunsToClosingBrace = true, .nullPropagates = true});
    return 0;
}
