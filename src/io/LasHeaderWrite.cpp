#include "io/LasHeaderWrite.h"

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/FixedFormat.h"
#include "io/TextUtil.h"

namespace sq {

namespace {
// A line break of the file (the export writes CR LF).
constexpr const char* kEol = "\r\n";

// "MNEM.UNIT  VALUE                       :DESCRIPTION": the mnemonic padded to 4, the
// value starting in column 11 and padded to 27 (a longer one written whole), as the
// customary items are laid out.
void AppendItem(std::string& out, const std::string& mnemonic, const std::string& unit, const std::string& value,
                const std::string& description) {
    std::string head = mnemonic;
    if (head.size() < 4) head.resize(4, ' ');
    head += '.';
    head += SpacesToUnderscores(unit);
    out += head;
    out.append(head.size() < 10 ? 10 - head.size() : 1, ' ');
    AppendPadded(out, value, 27);
    out += ':';
    out += description;
    out += kEol;
}

bool IsDepthItem(const std::string& mnemonic) {
    const std::string key = ToUpper(Trim(mnemonic));
    return key == "STRT" || key == "STOP" || key == "STEP" || key == "NULL";
}
}  // namespace

void AppendLasWellItems(std::string& out, const CStrataquillDoc& doc) {
    const std::vector<CWellItem>& items = doc.wellHeader.well;
    if (items.empty()) {
        // What the document knows: the borehole. The other customary fields stay empty
        // rather than carrying values a reader would take for true.
        const std::string well = ToUpper(doc.header.boreholeId.empty() ? doc.title : doc.header.boreholeId);
        AppendItem(out, "COMP", "", "", "COMPANY");
        AppendItem(out, "WELL", "", well, "WELL");
        AppendItem(out, "FLD", "", "", "FIELD");
        AppendItem(out, "LOC", "", "", "LOCATION");
        AppendItem(out, "PROV", "", "", "PROVINCE");
        AppendItem(out, "SRVC", "", "", "SERVICE COMPANY");
        AppendItem(out, "DATE", "", "", "LOG DATE");
        AppendItem(out, "UWI", "", "", "UNIQUE WELL ID");
        return;
    }
    const std::string& id = doc.header.boreholeId.empty() ? doc.title : doc.header.boreholeId;
    bool wellWritten = false;
    for (const CWellItem& item : items) {
        if (IsDepthItem(item.mnemonic)) continue;
        const bool isWell = ToUpper(Trim(item.mnemonic)) == "WELL";
        if (isWell && wellWritten) continue;
        AppendItem(out, item.mnemonic, item.unit, isWell ? id : item.value, item.description);
        wellWritten = wellWritten || isWell;
    }
    if (!wellWritten) AppendItem(out, "WELL", "", id, "WELL");
}

void AppendLasParameterSection(std::string& out, const CStrataquillDoc& doc) {
    if (doc.wellHeader.parameters.empty()) return;
    out += "~P";
    out += kEol;
    for (const CWellItem& item : doc.wellHeader.parameters)
        AppendItem(out, item.mnemonic, item.unit, item.value, item.description);
}

void AppendLasCurveLines(std::string& out, const std::vector<const CLineTrace*>& traces) {
    for (const auto* t : traces) {
        out += SpacesToUnderscores(ToUpper(t->name));
        out += ".";
        AppendPadded(out, SpacesToUnderscores(t->units), 10);
        out += "          : ";
        out += t->description.empty() ? t->name : t->description;
        out += kEol;
    }
}

}  // namespace sq
