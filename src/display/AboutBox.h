#pragma once
// The About box with the program's version.
#include <QDialog>
#include <string>

class QLabel;

namespace sq::ui {

// The program's file version as "major, minor, patch, build" (from the build), empty
// when the build carries none.
std::string ProgramFileVersion();

// The version line shown in the About box for a file version such as
// "1, 0, 810, 30": "Strataquill: Version 1.0 build 810.30."; an empty file version
// gives "Strataquill: Version unknown.".
std::string VersionLine(const std::string& fileVersion);

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
    QString VersionText() const;

private:
    QLabel* version_ = nullptr;
};

}  // namespace sq::ui
