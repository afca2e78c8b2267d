#pragma once
// Dialogs that fit the screen: every dialog the program shows opens inside the
// available area of its screen (the desktop less its panels); one whose contents are
// taller or wider than that area gets them in a scroll area, its buttons staying in
// view below.
#include <QRect>
#include <QScrollArea>

class QWidget;

namespace sq::ui {

// Room a window manager takes around a dialog: borders and the title bar.
inline constexpr int kDialogFrameWidth = 16;
inline constexpr int kDialogFrameHeight = 40;

// A scroll area that asks for the whole of its contents (plus a scroll bar's width), so
// that a dialog is as large as its contents until the screen limits it.
class CFittingScrollArea : public QScrollArea {
public:
    explicit CFittingScrollArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// Makes the dialog fit into `available`: its contents go into a scroll area when they
// cannot fit, its size is bounded by the area less the frame, and it is moved inside.
void FitDialogInto(QWidget& dialog, const QRect& available);

// The available area dialogs are fitted into: the screen of the widget (or its parent),
// or the area set by SetDialogAreaForTests.
QRect DialogAvailableArea(const QWidget& dialog);
void SetDialogAreaForTests(const QRect& area);  // an empty rect: the screen again

// Fits every dialog of the application as it is shown (installed once).
void InstallDialogFitting();

}  // namespace sq::ui
