#pragma once
// The Well Header dialog (Edit > Well Header...): the borehole ID, the ~Well and
// ~Parameter items and the curves' descriptions of the active document, editable.
#include <QDialog>

#include "document/WellHeader.h"

class QLineEdit;
class QTableWidget;

namespace sq::ui {

class CWellHeaderDlg : public QDialog {
public:
    CWellHeaderDlg(const CStrataquillDoc& doc, QWidget* parent = nullptr);
    // What the boxes hold now.
    CWellHeaderEdit Edit() const;
    QLineEdit* BoreholeBox() const { return borehole_; }
    QTableWidget* WellTable() const { return well_; }
    QTableWidget* ParameterTable() const { return parameters_; }
    QTableWidget* CurveTable() const { return curves_; }

private:
    QLineEdit* borehole_;
    QTableWidget* well_;
    QTableWidget* parameters_;
    QTableWidget* curves_;
};

// Runs the dialog on the document; true when OK changed it.
bool RunWellHeaderDialog(QWidget* parent, CStrataquillDoc& doc);

}  // namespace sq::ui
