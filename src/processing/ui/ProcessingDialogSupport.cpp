#include "processing/ui/ProcessingDialogSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

#include "base/MessageSink.h"

namespace sq::ui {

bool ReadDialogValues(const CMethod& method, const CStrataquillDoc& doc,
                      const std::vector<std::pair<std::string, std::string>>& given, CMessageSink& sink,
                      CParamValues& values) {
    CMethodRunOutcome out = ReadMethodValues(method, &doc, given, values);
    using S = CMethodRunOutcome::Status;
    if (out.status == S::BadInput) {
        sink.Warn(out.reason);
        return false;
    }
    if (out.status == S::Refused) {
        for (const auto& m : out.messages) sink.Warn(m);
        return false;
    }
    const auto messages = method.Validate(doc, values);
    for (const auto& m : messages) sink.Warn(m);
    return messages.empty();
}

QPushButton* MakeHelpButton(QWidget* parent, int topic) {
    auto* help = new QPushButton("Help", parent);
    help->setAutoDefault(false);
    const QString page = QDir(QCoreApplication::applicationDirPath()).filePath(QString("help/%1.html").arg(topic));
    help->setEnabled(topic > 0 && QFileInfo::exists(page));
    QObject::connect(help, &QPushButton::clicked, parent, [page] { QDesktopServices::openUrl(QUrl::fromLocalFile(page)); });
    return help;
}

}  // namespace sq::ui
