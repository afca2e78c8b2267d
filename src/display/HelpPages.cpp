#include "display/HelpPages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QWhatsThis>
#include <QWidget>

#include "display/HelpWindow.h"
#include "processing/Method.h"

namespace sq::ui {

namespace {

const char* const kTopicProperty = "sqHelpTopic";

QString& FolderOverride() {
    static QString folder;
    return folder;
}

HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}

}  // namespace

QString HelpFolder() {
    if (!FolderOverride().isEmpty()) return QDir(FolderOverride()).absolutePath();
    // Beside the program (as installed, and a build beside the sources), then where the
    // package installs the pages, then the sources the program was built from (a build
    // tree anywhere).
    const QString app = QCoreApplication::applicationDirPath();
    QStringList places;
    for (const char* rel : {"help", "../share/strataquill/help", "../doc/help"}) places << app + "/" + rel;
#ifdef SQ_INSTALLED_HELP_DIR
    places << QStringLiteral(SQ_INSTALLED_HELP_DIR);
#endif
#ifdef SQ_SOURCE_HELP_DIR
    places << QStringLiteral(SQ_SOURCE_HELP_DIR);
#endif
    for (const QString& place : places) {
        QDir d(place);
        if (d.exists("index.html")) return d.absolutePath();
    }
    return {};
}

void SetHelpFolder(const QString& folder) { FolderOverride() = folder; }

QString HelpPageFor(int topic) {
    if (topic <= 0) return {};
    const QString folder = HelpFolder();
    if (folder.isEmpty()) return {};
    const QString page = QDir(folder).filePath(QString("%1.html").arg(topic));
    return QFileInfo(page).isFile() ? page : QString();
}

QString HelpContentsPage() {
    const QString folder = HelpFolder();
    if (folder.isEmpty()) return {};
    const QString page = QDir(folder).filePath("index.html");
    return QFileInfo(page).isFile() ? page : QString();
}

void SetHelpOpener(HelpOpener opener) { Opener() = std::move(opener); }

bool OpenHelpPage(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (Opener()) return Opener()(url);
    return CHelpWindow::ShowPage(url);
}

bool OpenHelpTopic(int topic) { return OpenHelpPage(HelpPageFor(topic)); }

int HelpTopicOfMethod(const std::string& methodName) {
    const CMethod* method = FindMethod(methodName);
    return method ? method->Info().helpTopic : 0;
}

void SetHelpTopic(QWidget* window, int topic) {
    if (window) window->setProperty(kTopicProperty, topic);
}

int HelpTopicOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kTopicProperty);
        if (v.isValid() && v.toInt() > 0) return v.toInt();
    }
    return 0;
}

void InstallHelpButton(QAbstractButton* button, int topic) {
    if (!button) return;
    // The page is looked up when the dialog is built: a button without one would do
    // nothing, so it is not shown at all.
    if (QWidget* dialog = button->window(); dialog && dialog != button && topic > 0) SetHelpTopic(dialog, topic);
    if (HelpPageFor(topic).isEmpty()) {
        // A button box shows its buttons again whenever it lays them out: the button
        // leaves the box's list (staying its child) before it is hidden.
        if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget())) {
            box->removeButton(button);
            button->setParent(box);
        }
        button->hide();
        return;
    }
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, button, [topic] { OpenHelpTopic(topic); });
}

QPushButton* MakeHelpButton(QWidget* parent, int topic) {
    auto* help = new QPushButton("Help", parent);
    help->setAutoDefault(false);
    InstallHelpButton(help, topic);
    return help;
}

bool CHelpEventFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        // The main window's F1 is its Help command; a dialog's F1 lands here.
        if (!qobject_cast<QDialog*>(widget->window())) return false;
        const int topic = HelpTopicOf(widget);
        if (!OpenHelpTopic(topic)) OpenHelpPage(HelpContentsPage());
        return true;
    }
    case QEvent::QueryWhatsThis:
        // The context-help pointer over a window with a topic: a click there is help.
        if (HelpTopicOf(widget) > 0) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::WhatsThis: {
        const int topic = HelpTopicOf(widget);
        if (topic <= 0) return false;
        if (!OpenHelpTopic(topic)) OpenHelpPage(HelpContentsPage());
        event->accept();
        if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
        return true;
    }
    default: return false;
    }
}

}  // namespace sq::ui
