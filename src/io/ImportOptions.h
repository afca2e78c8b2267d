#pragma once
// Choices that the LAS and text imports share.
#include <vector>

namespace sq {

struct CImportOptions {
    // Imported curves get scales rounded around their data and distinct colours from
    // the colour table (scales a text file gives in its presentation lines are kept).
    bool autoScale = false;
    // When set, the text import tells here which of its new traces took their scale
    // from the file's presentation lines (for the layout step that follows).
    std::vector<bool>* scaleGiven = nullptr;
};

}  // namespace sq
