#pragma once
// Choices that the LAS and text imports share.

namespace sq {

struct CImportOptions {
    // Imported curves get scales rounded around their data and distinct colours from
    // the colour table (scales a text file gives in its presentation lines are kept).
    bool autoScale = false;
};

}  // namespace sq
