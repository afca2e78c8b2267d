/*
 * Carries trace containers to and from the system clipboard as raw bytes under one private MIME
 * type, asking Qt for the clipboard afresh in each call so that no state is kept between calls.
 */
#include "display/QtClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace sq::ui {

namespace {
// Qt's clipboard needs a running application object, so this is null without one and the callers
// test for it.
QClipboard* Board() { return qApp ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

bool CQtClipboardPort::Open() { return Board() != nullptr; }

bool CQtClipboardPort::Empty() {
    QClipboard* b = Board();
    if (!b) return false;
    b->clear();
    return true;
}

bool CQtClipboardPort::SetData(const std::vector<uint8_t>& container) {
    QClipboard* b = Board();
    if (!b) return false;
    auto* mime = new QMimeData;
    mime->setData(kTraceMimeType, QByteArray(reinterpret_cast<const char*>(container.data()),
                                             static_cast<qsizetype>(container.size())));
    b->setMimeData(mime);  // the clipboard owns it now
    return true;
}

bool CQtClipboardPort::HasData() { return ClipboardHasTraceData(); }

std::vector<uint8_t> CQtClipboardPort::GetData() {
    QClipboard* b = Board();
    // Data in another format also ends as an empty vector, because data() returns no bytes for a
    // type it lacks.
    if (!b || !b->mimeData()) return {};
    QByteArray bytes = b->mimeData()->data(kTraceMimeType);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ClipboardHasTraceData() {
    QClipboard* b = Board();
    return b && b->mimeData() && b->mimeData()->hasFormat(kTraceMimeType);
}

}  // namespace sq::ui
