#pragma once
// The clipboard as the document sees it, so that Copy, Cut and Paste run the same in
// the program (system clipboard), the command-line tool and tests (memory).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sq {

// Name of the private clipboard format.
inline constexpr const char* kClipboardFormatName = "StrataquillTraceData";

class CClipboardPort {
public:
    virtual ~CClipboardPort() = default;
    virtual bool Open() = 0;
    virtual bool Empty() = 0;
    virtual bool SetData(const std::vector<uint8_t>& container) = 0;
    // True when the private format is present.
    virtual bool HasData() = 0;
    virtual std::vector<uint8_t> GetData() = 0;
    virtual void Close() = 0;
};

// A clipboard in memory; each operation can be made to fail for tests.
class CMemoryClipboard : public CClipboardPort {
public:
    std::optional<std::vector<uint8_t>> data;
    bool failOpen = false, failEmpty = false, failSet = false;
    bool isOpen = false;

    bool Open() override {
        if (failOpen) return false;
        isOpen = true;
        return true;
    }
    bool Empty() override {
        if (failEmpty) return false;
        data.reset();
        return true;
    }
    bool SetData(const std::vector<uint8_t>& c) override {
        if (failSet) return false;
        data = c;
        return true;
    }
    bool HasData() override { return data.has_value(); }
    std::vector<uint8_t> GetData() override { return data.value_or(std::vector<uint8_t>{}); }
    void Close() override { isOpen = false; }
};

}  // namespace sq
