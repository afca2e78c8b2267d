#pragma once
// The parameters of a run as a printed plot states them: one text per parameter that
// has a value ("Window Length: 100 us", a trace by its name, a set check box by its
// label alone; check boxes that are not set and empty choices are left out).
#include <string>
#include <vector>

namespace sq {

class CMethod;
class CParamValues;
class CStrataquillDoc;

std::vector<std::string> DescribeParamValues(const CMethod& method, const CStrataquillDoc* doc,
                                             const CParamValues& values);

}  // namespace sq
