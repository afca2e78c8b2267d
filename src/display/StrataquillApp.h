#pragma once
// Start-up of the program: the main frame, and the document named on the command line.
#include <QStringList>
#include <memory>

namespace sq::ui {

class CMainFrame;

class CStrataquillApp {
public:
    // Sets the application's names (settings store "Ardelune"/"Strataquill").
    static void SetIdentity();
    // Creates the main frame from the program's arguments (without the program name):
    // no file named starts without any document; a named file is opened. `show` false
    // leaves the window hidden (tests).
    static std::unique_ptr<CMainFrame> InitInstance(const QStringList& args, bool show = true);
};

}  // namespace sq::ui
