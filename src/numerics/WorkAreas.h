#pragma once
// Numerical work areas (vectors, index vectors, matrices) sized from the data. When one
// cannot be allocated the computation must not go on with it: the failure is reported
// with the message of the area's kind and the caller abandons that computation.
#include <new>
#include <string>

#include "base/MessageSink.h"

namespace sq {

enum class EWorkArea { Vector, IntVector, Matrix };

// "allocation failure in vector()", "allocation failure in ivector()",
// "allocation failure 1 in matrix()".
const char* AllocationFailureMessage(EWorkArea kind);

// Runs `work`, which allocates work areas of `kind` (and may compute with them). True
// when it ran through; false, with the kind's message sent to `sink`, when an
// allocation inside it failed.
template <class Work>
bool WithWorkArea(EWorkArea kind, CMessageSink& sink, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        sink.Warn(AllocationFailureMessage(kind));
        return false;
    }
}

}  // namespace sq
