#pragma once
// The "Import Data Dialog" of the text import: the vertical-axis choice asked when a
// table has a Time column.
#include <QDialog>

#include "io/ImportDataChoice.h"

class QButtonGroup;

namespace sq::ui {

class CImportDataDialog : public QDialog {
    Q_OBJECT
public:
    explicit CImportDataDialog(QWidget* parent = nullptr);
    // The choice 0..3 of the checked button.
    int Choice() const;

private:
    QButtonGroup* group_;
};

// Answers the text importer's question with the dialog; closing it without OK answers 0.
class CDialogImportDataChooser : public CImportDataChooser {
public:
    explicit CDialogImportDataChooser(QWidget* parent) : parent_(parent) {}
    int ChooseVerticalAxis() override;

private:
    QWidget* parent_;
};

}  // namespace sq::ui
