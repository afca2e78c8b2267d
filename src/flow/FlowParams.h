#pragma once
// The parameters of the flow modeling dialog, in dialog order, and the program's hook
// for the flow plot's right click.
#include <functional>
#include <vector>

#include "document/MethodParams.h"

namespace sq {

std::vector<CParamSpec> FlowParamSpecs();

// What a right click in the flow plot does: the program sends the flow command again.
std::function<void()>& FlowRightButtonCommand();

}  // namespace sq
