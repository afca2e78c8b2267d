#pragma once
// Carrying a user's records from the repository of a previous installation into the
// freshly installed one, one record per step, and putting the new file in place.
#include <memory>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "repository/Repository.h"

namespace sq {

// Status text shown while a table's records are copied.
const char* UpgradeLabel(const std::string& table);

class CRepositoryUpgrade {
public:
    enum class Result { More, Complete, Failed };

    CRepositoryUpgrade();
    ~CRepositoryUpgrade();

    // Reads the old repository's MasterIndex and opens source and destination sets of
    // each table it names. Writing into the new repository is one transaction that
    // is committed when the copy completes, so a fault leaves both files as they
    // were. False (with the fault reported) when either file cannot be opened.
    bool Open(const std::string& oldPath, const std::string& newPath, CMessageSink& sink);
    // One step: copies or skips one source record, or marks one table done.
    Result Step(CMessageSink& sink);
    // Steps until the copy is complete or fails.
    Result RunToEnd(CMessageSink& sink);
    bool IsComplete() const { return complete_; }
    const std::string& StatusText() const { return status_; }
    // Names of the tables the old MasterIndex lists (in copy order).
    std::vector<std::string> PresentTables() const;

private:
    struct CTable;
    void Fail(CMessageSink& sink, const std::string& text);
    std::unique_ptr<CRepository> old_, new_;
    std::unique_ptr<CSqliteTransaction> tx_;
    std::vector<std::unique_ptr<CTable>> tables_;
    std::string status_ = "Updating...";
    bool complete_ = false;
    bool failed_ = false;
};

// Puts newPath in the place of oldPath (replacing it when present). False with the
// system's description of the fault.
bool PutRepositoryInPlace(const std::string& newPath, const std::string& oldPath, std::string& error);

}  // namespace sq
