#pragma once
// What the main frame asks of the user: message boxes, the save prompt and the file
// dialogs. The program shows real dialogs; tests put a scripted implementation in.
#include <QString>
#include <QStringList>

#include "base/MessageSink.h"

class QWidget;

namespace sq::ui {

// Message boxes for the core's messages, owned by a parent window.
class CMessageBoxSink : public CMessageSink {
public:
    explicit CMessageBoxSink(QWidget* parent) : parent_(parent) {}
    void Warn(const std::string& text) override;
    void Notify(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

private:
    QWidget* parent_;
};

enum class SaveAnswer { Yes, No, Cancel };

class CUiServices {
public:
    virtual ~CUiServices() = default;
    virtual CMessageSink& Sink() = 0;
    // "Save changes to TITLE?" with Yes, No and Cancel.
    virtual SaveAnswer AskSaveChanges(const QString& title) = 0;
    // Empty when the user cancels.
    virtual QString GetOpenFileName(const QString& caption, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& caption, const QString& suggested, const QString& filter) = 0;
};

class CDialogServices : public CUiServices {
public:
    explicit CDialogServices(QWidget* parent) : parent_(parent), sink_(parent) {}
    CMessageSink& Sink() override { return sink_; }
    SaveAnswer AskSaveChanges(const QString& title) override;
    QString GetOpenFileName(const QString& caption, const QString& filter) override;
    QString GetSaveFileName(const QString& caption, const QString& suggested, const QString& filter) override;

private:
    QWidget* parent_;
    CMessageBoxSink sink_;
};

}  // namespace sq::ui
