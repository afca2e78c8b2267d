#pragma once
// The program's repository: the database file beside the program (or where the
// environment points), and the records of one of its tables for the dialogs' lists.
#include <string>
#include <utility>
#include <vector>

#include "base/MessageSink.h"
#include "repository/Repository.h"

namespace sq::ui {

std::string ProgramRepositoryPath();

// Every record of the table that `Set` wraps, in ID order; empty when the repository or
// the table cannot be read (the failure reported to `sink`).
template <class Set>
auto ReadProgramRecords(CMessageSink& sink) -> decltype(std::declval<Set&>().Walk()) {
    try {
        auto repo = CRepository::Open(ProgramRepositoryPath(), sink);
        if (!repo) return {};
        Set set(*repo);
        if (!set.Open(sink)) return {};
        return set.Walk();
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        return {};
    }
}

}  // namespace sq::ui
