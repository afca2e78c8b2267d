/*
 * Picks one probe reader from the file's bytes, lets it fill the document, then brings the title,
 * the views and the modified mark up to date. The readers return nothing, so an import counts as
 * done once a reader was chosen, however much it found.
 */
#include "io/RawDataImport.h"

#include <vector>

#include "document/DocumentFile.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/ProbeSonic.h"
#include "io/ProbeSpectral.h"
#include "io/RawDataMultichannel.h"
#include "io/RawDataRecord.h"

namespace sq {

bool ImportRawDataBytes(CStrataquillDoc& doc, std::span<const uint8_t> file, const std::string& path,
                        CMessageSink& sink) {
    switch (RecognizeRawDataFormat(file)) {
    // Returning before a reader runs keeps the document unchanged.
    case ERawDataReader::None: sink.Warn(kFormatNotRecognized); return false;
    case ERawDataReader::Multichannel: ReadMultichannel(doc, file, sink); break;
    case ERawDataReader::FullWaveformSonic: ReadFullWaveformSonic(doc, file, sink); break;
    case ERawDataReader::TwoSidedSonic: ReadTwoSidedSonic(doc, file, sink); break;
    case ERawDataReader::SpectralGamma: ReadSpectralGamma(doc, file, sink); break;
    }
    // A new document takes the file's name.
    if (IsDefaultTitle(doc.title)) doc.title = RawDataTitle(path);
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    doc.SetModified();
    return true;
}

bool ImportRawData(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    // An empty path ends the import without a message.
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) {
        // The reason in error is not passed on; the sink gets the fixed text.
        sink.Warn(kUnableToOpenFile);
        return false;
    }
    return ImportRawDataBytes(doc, bytes, path, sink);
}

}  // namespace sq
