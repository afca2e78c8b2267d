#include "view/Process.h"

namespace sq {

int CProcess::Process(bool /*fromMenu*/) { return 1; }

void CProcess::Draw(CCanvas& /*canvas*/) {}

}  // namespace sq
