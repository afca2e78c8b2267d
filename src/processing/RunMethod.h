#pragma once
// The one way a method runs on a document, for every caller (the program's dialogs and
// menus, the command line, the Python module, tests).
#include "processing/Method.h"

namespace sq {

// Runs a method on ctx.doc through its guards (CMethodRunGuard: the question before a
// run that would add too many samples, non-finite results stored as missing), then the
// line traces the run added get a readable look (PresentAddedTraces: a rounded scale of their data and a colour of
// their own in their track). A run that leaves a job going on behind the program's
// progress window has its traces looked at again by the caller when the job has
// finished.
bool RunMethod(const CMethod& method, CMethodContext& ctx, const CParamValues& values, CMethodResult& result);

}  // namespace sq
