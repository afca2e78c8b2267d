#pragma once
// How core code reports what a user caused: warnings, notes and yes/no questions.
// The GUI shows message boxes, the command-line tool writes to standard error,
// tests record the texts.
#include <deque>
#include <string>
#include <vector>

namespace sq {

class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    // A message box with a warning icon and OK.
    virtual void Warn(const std::string& text) = 0;
    // A plain message box (information) with OK.
    virtual void Notify(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};

// Records every message; answers questions from a queue (default answer when empty).
class CRecordingSink : public CMessageSink {
public:
    enum class Kind { Warn, Notify, Ask };
    struct Entry {
        Kind kind;
        std::string text;
    };
    std::vector<Entry> entries;
    std::deque<bool> answers;
    bool defaultAnswer = false;

    void Warn(const std::string& text) override { entries.push_back({Kind::Warn, text}); }
    void Notify(const std::string& text) override { entries.push_back({Kind::Notify, text}); }
    bool AskYesNo(const std::string& text) override {
        entries.push_back({Kind::Ask, text});
        if (answers.empty()) return defaultAnswer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    }
    void Clear() { entries.clear(); }
};

// Swallows messages; questions get a fixed answer.
class CNullSink : public CMessageSink {
public:
    explicit CNullSink(bool answer = false) : answer_(answer) {}
    void Warn(const std::string&) override {}
    void Notify(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return answer_; }

private:
    bool answer_;
};

}  // namespace sq
