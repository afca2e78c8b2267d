#pragma once
// The "Import Data Dialog" of the text import: asked when a column is named Time, it
// chooses the vertical axis (depth or time) and whether samples are lines or points.
// The GUI answers with the dialog, the command line from a flag, tests with a value.
#include <array>

namespace sq {

enum ImportDataChoice : int {
    kTracesVersusDepth = 0,
    kTracesVersusTime = 1,
    kPointsVersusDepth = 2,
    kPointsVersusTime = 3,
};

inline constexpr const char* kImportDataDialogTitle = "Import Data Dialog";
inline constexpr const char* kImportDataDialogText =
    "Data logged in time mode, or time trace found.  Select vertical axis behavior.";
inline constexpr const char* kImportDataGroupText = "Vertical axis behavior";
inline constexpr std::array<const char*, 4> kImportDataChoiceTexts = {
    "Traces versus depth: recommended when data are collected consecutively versus depth, and no data records "
    "occur at the same depth.  Data will be plotted as lines.  Non-contiguous depths are ignored and not imported.",
    "Traces versus time: recommended for data collected consecutively in time at a single depth.  Data will be "
    "plotted as lines.  Non-contiguous times are ignored and not imported.",
    "Points versus depth: recommended when some data were recorded at different depths, and some data were "
    "recorded at the same depth.  Data will be plotted as points instead of lines.",
    "Points versus time: recommended when some data were recorded at different times.  Data will be plotter as "
    "points instead of lines.",
};

class CImportDataChooser {
public:
    virtual ~CImportDataChooser() = default;
    // The choice 0..3; a dialog closed without OK answers 0.
    virtual int ChooseVerticalAxis() = 0;
};

// Always gives the same answer (the command line's --vertical-axis, tests).
class CFixedImportDataChoice : public CImportDataChooser {
public:
    explicit CFixedImportDataChoice(int choice = kTracesVersusDepth) : choice_(choice) {}
    int ChooseVerticalAxis() override {
        ++asked;
        return choice_;
    }
    int asked = 0;

private:
    int choice_;
};

}  // namespace sq
