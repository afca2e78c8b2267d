#pragma once
#include <string>

#include "canvas/Rect.h"

namespace sq {

// One of the four display tracks of a document.
class CTrack {
public:
    std::string trackName;
    CRect trackRect;
    int32_t visible = 1;
    int32_t logScale = 0;
    int32_t majorDivisions = 1;
    int32_t majorSpacing = 100;
    int32_t minorDivisions = 4;
    int32_t minorLines = 4;
};

}  // namespace sq
