#pragma once
// Where a long single operation (an export, an inversion) reports what it is doing:
// the status window in the program, nothing (or standard error) elsewhere.
#include <string>
#include <vector>

namespace sq {

class CStatusReporter {
public:
    virtual ~CStatusReporter() = default;
    virtual void SetStatus(const std::string& text) = 0;
};

// Records the texts (tests) or drops them.
class CRecordingStatus : public CStatusReporter {
public:
    void SetStatus(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

}  // namespace sq
