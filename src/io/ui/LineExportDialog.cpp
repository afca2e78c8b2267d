/*
 * Lets the user choose which curves to export, the NULL value, the depth order and an optional
 * resample step. The constructor builds the widgets with every curve checked, and Options turns
 * their state into a CLineExportOptions or a problem text. Pressing OK runs Options once as a
 * check and keeps the dialog open on a problem; the caller runs it again after acceptance to get
 * the values.
 */
#include "io/ui/LineExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

#include <charconv>

namespace sq::ui {

namespace {

// A number as the command line reads it: C locale, the whole text.
bool ReadNumber(const QString& text, double& v) {
    // Trimmed because from_chars does not skip leading blanks.
    const std::string s = text.trimmed().toStdString();
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Requiring the end of the text rejects entries that only begin with a number, such as "1,5"
    // or "2.5 m".
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

CLineExportDialog::CLineExportDialog(const std::vector<std::string>& names, bool defaultDown, const QString& unitWord,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Export Line Traces");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Curves to export:", this));
    curves = new QListWidget(this);
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), curves);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(curves);
    auto* form = new QFormLayout;
    nullValue = new QLineEdit(QString::fromStdString(ShortestText(NullValue)), this);
    form->addRow("NULL value:", nullValue);
    order = new QComboBox(this);
    order->addItem("Deepest first (up)");
    order->addItem("Shallowest first (down)");
    // Options reads the order back by index, so the two items must keep their places: 0 is up and
    // 1 is down.
    order->setCurrentIndex(defaultDown ? 1 : 0);
    form->addRow("Depth order:", order);
    resample = new QCheckBox("Resample on a regular grid, step (" + unitWord + "):", this);
    step = new QLineEdit(this);
    // Disabled by hand because toggled is sent only when the box changes, not for its initial
    // unchecked state.
    step->setEnabled(false);
    connect(resample, &QCheckBox::toggled, step, &QLineEdit::setEnabled);
    form->addRow(resample, step);
    layout->addLayout(form);
    auto* note = new QLabel("Without resampling, the rows are the stored samples, written as stored.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLineExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Works on a local copy and assigns it at the end, so the caller's options stay untouched when an
// entry is refused.
bool CLineExportDialog::Options(CLineExportOptions& options, QString& problem) const {
    CLineExportOptions o;
    bool all = true;
    for (int i = 0; i < curves->count(); ++i) {
        if (curves->item(i)->checkState() == Qt::Checked) o.curves.push_back(curves->item(i)->text().toStdString());
        else all = false;
    }
    // Must come before the list is cleared below, since an empty list then means every curve: with
    // three curves, two checked give two names and three checked give none.
    if (o.curves.empty()) {
        problem = "Error: No curve is checked for export.";
        return false;
    }
    if (all) o.curves.clear();  // every line trace, in document order
    double v = 0.0;
    if (!ReadNumber(nullValue->text(), v)) {
        problem = "Error: The NULL value must be a finite number.";
        return false;
    }
    o.nullValue = static_cast<float>(v);
    o.order = order->currentIndex() == 0 ? ExportOrder::Up : ExportOrder::Down;
    if (resample->isChecked()) {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // steps. With the box unchecked the step text is not read, and the step keeps its default.
        if (!ReadNumber(step->text(), v) || !(v > 0.0)) {
            problem = "Error: The resample step must be a number above 0.";
            return false;
        }
        o.step = v;
    }
    options = o;
    return true;
}

// The options built here are thrown away; only the success counts.
void CLineExportDialog::accept() {
    CLineExportOptions o;
    QString problem;
    if (!Options(o, problem)) {
        QMessageBox::warning(this, "Export", problem);
        return;
    }
    QDialog::accept();
}

}  // namespace sq::ui
