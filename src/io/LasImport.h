#pragma once
// Reading CWLS LAS files (version 2.0 and the common variants) into a document: every
// curve but the depth curve becomes a line trace.
#include <cstddef>
#include <string>
#include <vector>

#include "io/ImportOptions.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CByteSource;

// The import command on a new document: reads the file, sets a default title to the
// file's title, positions the views, sends hint 0, marks the document modified and warns
// once about each kind of line it skipped. False, after "Error: unable to open file.",
// when the file cannot be opened, and, after "Warning: No curves found in "PATH".
// <what the file lacks>", when it gives no curve besides the depth (the document is then
// left as it was); true otherwise.
bool ImportLas(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
               const CImportOptions& options = {});

// What reading a LAS text found besides the curves.
struct CLasReadResult {
    // Without a curve besides the depth: what the file lacks, one sentence ("The file
    // has no ~Curve section."); empty when curves were read.
    std::string noCurves;
    // What was skipped, one warning line for each kind ("Warning: 2 rows with a depth
    // that is not a finite number were skipped.").
    std::vector<std::string> warnings;
};

// Reads LAS text from a source into the document (without touching the title);
// blockSize: the read block (lines longer than it arrive in pieces; the document is the
// same whatever it is). Text in UTF-16 or UTF-32 is read as its UTF-8 twin, 8-bit text
// that is not UTF-8 converted from its code page (CUtf8Source), and the text ends at a
// ^Z. Without curves the document is left as it was.
//
// A section is known by the letter after its '~' in either case. The unit of a curve is
// the text right after the full stop up to the first blank. The depth unit M, METERS,
// METRES, METER, METRE, MTR or MTRS in any case means metres, F, FT, FOOT or FEET feet;
// another unit means metres when it begins with an upper-case M. A record whose depth is
// no finite number is skipped, and so is a data line that does not start with a number;
// a value that is not a number (nan, inf, -, abc, 1.#IND) is stored as -9999.99, as is
// the NULL value (its mnemonic in any case). Rows may list depths upwards or downwards;
// a row whose depth runs back into the range read so far is sorted into place, and one
// at a depth already read is skipped (the first row wins); each of these is counted in
// a warning. In a file whose ~Version says WRAP. NO a data line is one
// record: curves a short line lacks get -9999.99. A later ~Curve section that names
// other curves than the first is skipped with the data after it.
//
// Besides the curves, the reader keeps what the header says: the ~Well items become
// the document's wellHeader.well, the ~Parameter items its wellHeader.parameters and
// each curve's description its trace's description; the well name (WELL, or UWI when
// WELL is empty) becomes the borehole ID of a document that has none. A LAS 3.0 file (VERS 3.0) reads its ~Log_Definition and ~Log_Data
// sections with the delimiter that DLM names (SPACE, COMMA or TAB), one record per
// line. In the other files a word of a data line such as 123,420 (one comma between
// digits, no full stop, on a line of several words) is one number with a decimal
// comma.
CLasReadResult ReadLas(CStrataquillDoc& doc, CByteSource& source, size_t blockSize = size_t(1) << 20,
                       const CImportOptions& options = {});

// True for the title of a new, unsaved document (empty, or beginning with
// "Strataquill"), which an importer replaces with the file's title.
bool IsDefaultTitle(const std::string& title);

}  // namespace sq
