#pragma once
// Help pages by topic number. Every window and dialog that has help names its topic
// (0x20000 + the dialog's number); the page of topic N is help/N.html in the program's
// documentation folder. One rule for every Help button: it shows when its page exists
// and opens it, and is hidden otherwise. F1 opens the topic of the window that has the
// focus, and the context-help click ("?", Shift+F1) the topic of the window clicked.
#include <QAbstractButton>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>

class QWidget;

namespace sq::ui {

// Topics of the windows that are not dialogs.
inline constexpr int kMainWindowHelpTopic = 0x20000 + 128;  // the main window, no document
inline constexpr int kLogViewHelpTopic = 0x20000 + 129;     // the log view of a document
inline constexpr int kPlotViewHelpTopic = 0x20000 + 130;    // the plot view

// The documentation folder: help/ beside the program (as installed), the folder of a
// build beside the sources (../doc/help), where the package installs the pages, or the
// sources the program was built from. Empty when there is none.
QString HelpFolder();
// Puts another folder in its place (tests); an empty path restores the search.
void SetHelpFolder(const QString& folder);
// The page of a topic, or empty when the folder has none for it.
QString HelpPageFor(int topic);
// The contents page (index.html), or empty.
QString HelpContentsPage();

// How a page is shown: the program's help window (CHelpWindow). Tests put a recorder
// in; an empty function restores the help window.
using HelpOpener = std::function<bool(const QUrl& page)>;
void SetHelpOpener(HelpOpener opener);
// Opens a page file; false when there is no such file.
bool OpenHelpPage(const QString& path);
// Opens the page of a topic; false (nothing opened) when the topic has none.
bool OpenHelpTopic(int topic);

// The topic a method's dialog names (its CMethodInfo::helpTopic), 0 for none.
int HelpTopicOfMethod(const std::string& methodName);

// The topic of a window: set on a window (or dialog), found from any widget inside it
// by walking up its parents. 0: none.
void SetHelpTopic(QWidget* window, int topic);
int HelpTopicOf(const QWidget* widget);

// Makes `button` the Help button of its dialog for `topic`: visible and opening the
// topic's page when the page exists, hidden otherwise. The dialog also takes the
// topic for F1 and context help.
void InstallHelpButton(QAbstractButton* button, int topic);
// A new "Help" push button of `parent`, installed as above.
QPushButton* MakeHelpButton(QWidget* parent, int topic);

// F1 inside a dialog, and the click of context-help mode, open the topic of the
// window they fall in (the page of the topic, else the contents). Installed once on
// the application by the main frame; the main window's own F1 is its Help command.
class CHelpEventFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sq::ui
