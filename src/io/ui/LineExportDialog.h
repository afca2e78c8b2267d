#pragma once
// The choices of the LAS and text exports: which curves, the NULL value, the depth
// order and an optional resample step. The dialog only fills CLineExportOptions; the
// exporter checks and uses them.
#include <QDialog>

#include "io/LineExport.h"

class QListWidget;
class QLineEdit;
class QComboBox;
class QCheckBox;

namespace sq::ui {

class CLineExportDialog : public QDialog {
    Q_OBJECT
public:
    // `names`: the document's line traces in document order, all checked at first;
    // `defaultDown`: the format's own order (text: downwards, LAS: upwards).
    CLineExportDialog(const std::vector<std::string>& names, bool defaultDown, const QString& unitWord,
                      QWidget* parent = nullptr);
    // What the user chose; false (after saying why) when a number cannot be read or no
    // curve is checked.
    bool Options(CLineExportOptions& options, QString& problem) const;

    QListWidget* curves;
    QLineEdit* nullValue;
    QComboBox* order;
    QCheckBox* resample;
    QLineEdit* step;

public slots:
    void accept() override;
};

}  // namespace sq::ui
