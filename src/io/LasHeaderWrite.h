#pragma once
// The header lines of a LAS export that carry what the document knows of the borehole:
// its ~Well items, its ~Parameter section and the lines of its curves.
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CLineTrace;

// The ~Well items after STRT, STOP, STEP and NULL (which the export writes itself). A
// document with a well header gets its own items in their order, WELL giving the
// borehole ID (added when the header has no WELL item); the header's STRT, STOP, STEP
// and NULL are left out. A document without one gets the customary list with empty
// values and WELL giving the borehole ID, or the title in upper case when it has none.
void AppendLasWellItems(std::string& out, const CStrataquillDoc& doc);

// "~P" and the document's ~Parameter items; nothing when it has none.
void AppendLasParameterSection(std::string& out, const CStrataquillDoc& doc);

// One ~Curve line per trace: the name in upper case with spaces as underscores, the unit
// as stored (spaces as underscores), and after the colon the curve's description, or
// its name when it has none.
void AppendLasCurveLines(std::string& out, const std::vector<const CLineTrace*>& traces);

}  // namespace sq
