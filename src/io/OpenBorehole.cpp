/*
 * Chooses between the document loader and the LAS importer by the ending of the file name, and
 * turns a failure of either into one line that starts with the path.
 */
#include "io/OpenBorehole.h"

#include <cctype>

#include "base/CollectingSink.h"
#include "base/Text.h"
#include "document/AutoScale.h"
#include "document/DocumentFile.h"
#include "io/LasImport.h"

namespace sq {

bool IsLasPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // tolower is undefined for negative char values, so each character goes through unsigned char
    // first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".las";
}

bool OpenBorehole(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink, std::string& error) {
    if (!IsLasPath(path)) {
        if (LoadDocument(doc, path, error)) {
            WarnUnusableScales(doc, sink);
            return true;
        }
        error = ShownInMessage(path) + ": " + error;
        return false;
    }
    CCollectingSink collect(sink);
    if (ImportLas(doc, path, collect)) return true;
    // The first message collected during the import serves as the reason.
    error = ShownInMessage(path) + ": " + (collect.texts.empty() ? std::string("the LAS file could not be read") : collect.texts.front());
    return false;
}

}  // namespace sq
