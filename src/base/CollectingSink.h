#pragma once
// A sink that keeps what it passes on: the messages of one run for a --json answer or a
// summary, while another sink shows them.
#include <string>
#include <vector>

#include "base/MessageSink.h"

namespace sq {

// Records the texts of every message and question while passing them on to another
// sink, which shows them and answers the questions.
class CCollectingSink : public CMessageSink {
public:
    explicit CCollectingSink(CMessageSink& inner) : inner_(inner) {}
    void Warn(const std::string& text) override {
        texts.push_back(text);
        inner_.Warn(text);
    }
    void Notify(const std::string& text) override {
        texts.push_back(text);
        inner_.Notify(text);
    }
    bool AskYesNo(const std::string& text) override {
        texts.push_back(text);
        return inner_.AskYesNo(text);
    }
    std::vector<std::string> texts;

private:
    CMessageSink& inner_;
};

}  // namespace sq
