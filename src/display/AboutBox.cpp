/*
 * Shows the About dialog and turns the build's comma-separated file version into the sentence it
 * displays. The version string is fixed at compile time by SQ_FILE_VERSION; VersionLine formats
 * it, the constructor puts the result in a label, and VersionText reads it back from there.
 */
#include "display/AboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace sq::ui {

std::string ProgramFileVersion() {
#ifdef SQ_FILE_VERSION
    return SQ_FILE_VERSION;
#else
    return {};
#endif
}

std::string VersionLine(const std::string& fileVersion) {
    // The fields of the file version without the blanks around them: "1, 0, 810, 30"
    // reads "1.0 build 810.30", never "1. 0 build  810. 30".
    std::string v;
    // Counted while copying, because the loop further down overwrites the first two commas.
    size_t commas = 0;
    for (size_t i = 0; i < fileVersion.size(); ++i) {
        const char ch = fileVersion[i];
        if (ch == ' ' || ch == '\t') continue;
        commas += ch == ',';
        v += ch;
    }
    if (v.empty()) return "Strataquill: Version unknown.";
    // Turns the first two commas into dots and leaves k at the last one replaced. "1,0,810,30"
    // becomes "1.0.810,30" with k = 3, which splits into "1.0" and "810,30". With a single comma,
    // as in "1,2", there is no build part and the text is "1.2".
    size_t k = std::string::npos;
    for (int i = 0; i < 2; ++i) {
        size_t c = v.find(',');
        if (c == std::string::npos) break;
        v[c] = '.';
        k = c;
    }
    std::string text = v;
    if (k != std::string::npos && commas >= 2) text = v.substr(0, k) + " build " + v.substr(k + 1);
    for (char& ch : text)
        if (ch == ',') ch = '.';
    return "Strataquill: Version " + text + ".";
}

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Strataquill");
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    version_ = new QLabel(QString::fromStdString(VersionLine(ProgramFileVersion())), this);
    version_->setObjectName("VersionText");
    auto* note = new QLabel(
        "Note that some sample files have been provided.  They are in the Examples directory relative to where "
        "Strataquill was installed.",
        this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Created without a parent; adding it to the dialog's own layout below hands over its
    // ownership.
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->addWidget(version_);
    text->addWidget(note);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

QString CAboutBox::VersionText() const { return version_->text(); }

}  // namespace sq::ui
