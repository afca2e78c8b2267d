#include "display/DialogFit.h"

#include <QTimer>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace sq::ui {

namespace {

QRect& TestArea() {
    static QRect area;
    return area;
}

constexpr const char* kScrolledProperty = "sqDialogScrolled";

// Puts the dialog's contents, all but its button boxes, into a scroll area.
void ScrollContents(QWidget& dialog) {
    QLayout* contents = dialog.layout();
    if (!contents || dialog.property(kScrolledProperty).toBool()) return;
    dialog.setProperty(kScrolledProperty, true);
    auto* inner = new QWidget;
    inner->setLayout(contents);  // takes the layout and its widgets off the dialog
    auto* scroll = new CFittingScrollArea(&dialog);
    scroll->setWidget(inner);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, contents->contentsMargins().bottom());
    outer->addWidget(scroll, 1);
    // The buttons stay in view: a dialog's OK is never scrolled away.
    for (QDialogButtonBox* buttons : inner->findChildren<QDialogButtonBox*>()) {
        if (buttons->parentWidget() != inner) continue;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(contents->contentsMargins().left(), 0, contents->contentsMargins().right(), 0);
        row->addWidget(buttons);  // leaves the inner layout
        outer->addLayout(row);
    }
}

class CDialogFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Fitted once the showing is complete: resizing the window from inside its
            // show event keeps a modal dialog from being registered as the modal window.
            if (w->isWindow() && qobject_cast<QDialog*>(w))
                QTimer::singleShot(0, w, [w] { FitDialogInto(*w, DialogAvailableArea(*w)); });
        }
        return false;
    }
};

}  // namespace

CFittingScrollArea::CFittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize CFittingScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const QSize inner = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return inner + QSize(verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 2 * frameWidth());
}

QSize CFittingScrollArea::minimumSizeHint() const {
    // As narrow as its contents, as short as a few rows: the rest scrolls.
    const int w = widget() ? widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() : 100;
    return QSize(w, 120);
}

QRect DialogAvailableArea(const QWidget& dialog) {
    if (!TestArea().isEmpty()) return TestArea();
    const QScreen* screen = dialog.screen();
    if (dialog.parentWidget() && dialog.parentWidget()->screen()) screen = dialog.parentWidget()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetDialogAreaForTests(const QRect& area) { TestArea() = area; }

void FitDialogInto(QWidget& dialog, const QRect& available) {
    // A margin of a frame's width besides the frame itself, for window managers whose
    // frames are wider than the usual.
    const QSize room(std::max(200, available.width() - 2 * kDialogFrameWidth),
                     std::max(150, available.height() - kDialogFrameHeight - kDialogFrameWidth));
    if (dialog.layout()) dialog.layout()->activate();
    const QSize least = dialog.minimumSizeHint();
    if (least.height() > room.height() || least.width() > room.width()) {
        ScrollContents(dialog);
        dialog.layout()->activate();
    }
    // The dialog's own least size must not keep it larger than the room.
    if (dialog.minimumHeight() > room.height() || dialog.minimumWidth() > room.width())
        dialog.setMinimumSize(dialog.minimumSize().boundedTo(room));
    if (dialog.layout() && dialog.layout()->sizeConstraint() == QLayout::SetFixedSize)
        dialog.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    QSize size = dialog.size();
    if (!dialog.testAttribute(Qt::WA_Resized) || size.height() > room.height() || size.width() > room.width())
        size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    size = size.boundedTo(room);
    dialog.setMaximumSize(dialog.maximumSize().expandedTo(size));
    dialog.resize(size);
    // Wholly inside the area, frame included.
    const int left = available.left() + kDialogFrameWidth;
    const int top = available.top() + kDialogFrameHeight;
    const int right = available.left() + available.width() - kDialogFrameWidth - size.width();
    const int bottom = available.top() + available.height() - kDialogFrameWidth - size.height();
    QPoint at = dialog.geometry().topLeft();
    at.setX(std::clamp(at.x(), left, std::max(left, right)));
    at.setY(std::clamp(at.y(), top, std::max(top, bottom)));
    dialog.move(at - (dialog.geometry().topLeft() - dialog.pos()));
}

void InstallDialogFitting() {
    static CDialogFitter* fitter = nullptr;
    if (fitter || !qApp) return;
    fitter = new CDialogFitter(qApp);
    qApp->installEventFilter(fitter);
}

}  // namespace sq::ui
