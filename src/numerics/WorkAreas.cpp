#include "numerics/WorkAreas.h"

namespace sq {

const char* AllocationFailureMessage(EWorkArea kind) {
    switch (kind) {
    case EWorkArea::Vector: return "allocation failure in vector()";
    case EWorkArea::IntVector: return "allocation failure in ivector()";
    case EWorkArea::Matrix: return "allocation failure 1 in matrix()";
    }
    return "allocation failure in vector()";
}

}  // namespace sq
