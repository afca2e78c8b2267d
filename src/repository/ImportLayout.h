#pragma once
// The look imported curves get so that a page reads at once: a table of curve families
// (gamma ray, SP, caliper, resistivities, neutron, density, sonic, ...) matched by
// mnemonic and unit gives each known curve its track, scale, colour and line style;
// other curves are scaled to their data and spread over the tracks; curves beyond a
// readable number per track stay in the document, hidden. The table lives in the
// repository beside the templates (CurveFamilies), seeded with the built-in families,
// so that users can extend it; without a repository the built-in families serve.
//
// Every front end (the program, the command line's import and the Python module) calls
// ApplyImportLayout after an import, so the same file gives the same page in each.
#include <cstddef>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "repository/RepositoryRecords.h"

namespace sq {

class CStrataquillDoc;
class CRepository;
class CSqliteDatabase;

// The most visible curves a track is given; further curves are hidden.
inline constexpr int kReadableCurvesPerTrack = 5;

// The built-in curve families, in table order (IDs 0).
const std::vector<CCurveFamiliesRecord>& DefaultCurveFamilies();

// Writes the built-in families into an empty CurveFamilies table.
void SeedCurveFamilies(CSqliteDatabase& db);

// The families of an open repository. A repository made before the table existed gets
// it (created, seeded and listed in MasterIndex) when it can be written; otherwise,
// and when the table cannot be read, the built-in families are the answer and
// `fellBack` is set.
std::vector<CCurveFamiliesRecord> ReadCurveFamilies(CRepository& repository, CMessageSink& sink, bool& fellBack);

// The families for an import: those of the repository at `path` (never created by an
// import), or the built-in ones when the path is empty or names no file. A repository
// that exists but cannot be read is reported as a note ("Note: ... the built-in curve
// families were used"), and the import goes on.
std::vector<CCurveFamiliesRecord> CurveFamiliesForImport(const std::string& repositoryPath, CMessageSink& sink);

// The family that lays out a curve of this name and unit (nullptr: an unknown curve).
// `scaleFits` tells whether the family's scale belongs to the unit (else the curve
// takes the family's track and pen and is scaled to its data). Whole-name matches beat
// prefix matches, which beat "*"; a family naming the unit beats one taking any unit;
// among equals the later record (a user's addition) wins.
const CCurveFamiliesRecord* MatchCurveFamily(const std::vector<CCurveFamiliesRecord>& families,
                                             const std::string& name, const std::string& unit, bool& scaleFits);

// A unit text reduced for comparison: upper case, only letters, digits, "/" and "%"
// ("ohm.m", "OHMM" and "Ohm-m" all give "OHMM").
std::string CurveUnitKey(const std::string& unit);

// What ApplyImportLayout did.
struct CImportLayoutResult {
    int known = 0;   // curves laid out by a family
    int scaled = 0;  // curves scaled to their data
    int hidden = 0;  // curves hidden to keep the tracks readable
};

// Lays out the line traces from index `first` on. `keepScale[i]` marks the i-th of
// them whose track and scale the file itself gave (text presentation lines): those keep
// them. Traces that are already hidden stay hidden. Views are redrawn.
CImportLayoutResult ApplyImportLayout(CStrataquillDoc& doc, size_t first,
                                      const std::vector<CCurveFamiliesRecord>& families,
                                      const std::vector<bool>& keepScale = {});

// CurveFamiliesForImport and ApplyImportLayout in one call: what a front end calls
// right after an import into a new document.
CImportLayoutResult LayOutImport(CStrataquillDoc& doc, size_t first, const std::string& repositoryPath,
                                 CMessageSink& sink, const std::vector<bool>& keepScale = {});

}  // namespace sq
