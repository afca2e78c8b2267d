#pragma once
// The system clipboard for the document's Copy, Cut and Paste: the container bytes
// travel under their own MIME type, so traces move between documents and between two
// running instances of the program.
#include "document/Clipboard.h"

namespace sq::ui {

inline constexpr const char* kTraceMimeType = "application/x-strataquill-trace-data";

class CQtClipboardPort : public CClipboardPort {
public:
    bool Open() override;
    bool Empty() override;
    bool SetData(const std::vector<uint8_t>& container) override;
    bool HasData() override;
    std::vector<uint8_t> GetData() override;
    void Close() override {}
};

// True when the system clipboard holds trace data (Paste is enabled).
bool ClipboardHasTraceData();

}  // namespace sq::ui
