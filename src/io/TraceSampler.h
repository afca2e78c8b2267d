#pragma once
// ValueAtDepth of a line trace for a run of depths that moves one way (the rows of an
// export): the bracketing search keeps a cursor, so a whole export costs linear time.
// The results are those of CLineTrace::ValueAtDepth; a trace whose positions are not
// in increasing order is sampled through ValueAtDepth itself.
#include "document/LineTrace.h"

namespace sq {

class CTraceSampler {
public:
    explicit CTraceSampler(const CLineTrace& trace);
    float ValueAtDepth(float d);

private:
    // The sample index the bracketing search stops at for d.
    int Locate(float d);
    const CLineTrace& t_;
    std::vector<float> display_;
    bool sorted_ = true;
    float step_ = 0.0f;
    int cursor_ = 0;
};

}  // namespace sq
