#pragma once
// Writing a parsed JSON value back out (a method's figures in a --json answer).
#include "base/Json.h"

namespace sq {

// Writes the value with the writer (objects in their member order).
void WriteJsonValue(CJson& j, const CJsonValue& v);

}  // namespace sq
