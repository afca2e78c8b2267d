#include "sonic/ui/ModeVelocityDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cstdio>

#include "base/MessageSink.h"

namespace sq::ui {

std::string StoredDefaultText(const CParamSpec& spec, const CParamValue& v) {
    char buf[64];
    switch (spec.kind) {
    case EParamKind::Number: std::snprintf(buf, sizeof buf, "%f", v.number); return buf;
    case EParamKind::Integer: std::snprintf(buf, sizeof buf, "%i", int(v.number)); return buf;
    case EParamKind::Choice:
    case EParamKind::Radio: std::snprintf(buf, sizeof buf, "%i", int(v.index)); return buf;
    case EParamKind::Flag: return v.number != 0.0 ? "Y" : "N";
    default: return v.text;
    }
}

bool ReadStoredDefault(const CParamSpec& spec, std::string text, const CStrataquillDoc* doc, CParamValue& out) {
    if (text.size() > 250) return false;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string given = text;
    switch (spec.kind) {
    case EParamKind::Choice:
    case EParamKind::Radio: {
        char* end = nullptr;
        const long i = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || i < 0 || size_t(i) >= spec.choices.size()) return false;
        given = spec.choices[size_t(i)];
        break;
    }
    case EParamKind::Flag:
        if (text != "Y" && text != "N") return false;
        given.assign(1, text == "Y" ? '1' : '0');
        break;
    default: break;
    }
    std::string message;
    if (ReadParam(spec, given, doc, out, message) != EParamRead::Ok) return false;
    if (spec.kind == EParamKind::Number || spec.kind == EParamKind::Integer) out.text = FormatParamNumber(out.number);
    return true;
}

CModeVelocityDialog::CModeVelocityDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial,
                                         CMessageSink& sink, QWidget* parent)
    : CMethodDialog(method, doc, initial, sink, parent), method_(method) {
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) return;
    box->insertWidget(1, new QLabel("Note: Use negative offsets for lower TX and positive for the upper TX", this));
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton("Save As Default", this);
    auto* restore = new QPushButton("Restore Defaults", this);
    row->addWidget(save);
    row->addWidget(restore);
    row->addStretch(1);
    box->addLayout(row);
    connect(save, &QPushButton::clicked, this, [this] { SaveAsDefault(); });
    connect(restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
}

void CModeVelocityDialog::SaveAsDefault() {
    CParamValues v;
    if (!ReadControls(v)) return;
    QSettings settings("Ardelune", "Strataquill");
    settings.beginGroup(QString::fromStdString(method_.Info().settingsGroup));
    for (const auto& spec : Specs())
        if (!spec.settingName.empty() && v.Has(spec.Key()))
            settings.setValue(QString::fromStdString(spec.settingName),
                              QString::fromStdString(StoredDefaultText(spec, v.Get(spec.Key()))));
}

void CModeVelocityDialog::RestoreDefaults() {
    QSettings settings("Ardelune", "Strataquill");
    settings.beginGroup(QString::fromStdString(method_.Info().settingsGroup));
    CParamValues v;
    for (const auto& spec : Specs()) {
        if (spec.settingName.empty()) continue;
        const bool pick = spec.settingName.rfind("Pick", 0) == 0;
        CParamValue pv;
        const QVariant stored = settings.value(QString::fromStdString(spec.settingName));
        if (stored.isValid() && ReadStoredDefault(spec, stored.toString().toStdString(), Document(), pv)) {
            v.Set(spec.Key(), pv);
        } else if (pick) {
            std::string message;
            if (ReadParam(spec, "1", Document(), pv, message) == EParamRead::Ok) v.Set(spec.Key(), pv);
        }
    }
    Fill(v);
}

namespace {
const bool registered = [] {
    RegisterParamDialog("mode-velocity", [](const CMethod& method, CStrataquillDoc* doc, CParamValues& values,
                                            CMessageSink& sink, QWidget* parent) {
        CModeVelocityDialog dialog(method, doc, values, sink, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        values = dialog.Values();
        return true;
    });
    return true;
}();
}  // namespace

}  // namespace sq::ui
