/*
 * Shows a document's borehole ID, header items and curve descriptions in a modal dialog and writes
 * them back when the user accepts. The constructor copies the values into a line edit and three
 * tables, so the document stays untouched while the user types. After OK, the contents of the
 * widgets are gathered into a new edit record, and applying that record is the one step here that
 * changes the document. Text crosses between the document's UTF-8 strings and Qt's strings in both
 * directions.
 */
#include "display/WellHeaderDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "display/CommandIds.h"
#include "display/CommandRegistry.h"

namespace sq::ui {

namespace {
// The length is passed explicitly, so an empty string or one with a zero byte inside converts
// whole.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// A cell has no item until something is put in it, as in a row just added with the button; such a
// cell reads as empty text.
QString CellText(const QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// A table of items (mnemonic, unit, value, description), one row each.
QTableWidget* ItemTable(const std::vector<CWellItem>& items, QWidget* parent) {
    auto* t = new QTableWidget(static_cast<int>(items.size()), 4, parent);
    t->setHorizontalHeaderLabels({"Mnemonic", "Unit", "Value", "Description"});
    t->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < t->rowCount(); ++r) {
        const CWellItem& i = items[static_cast<size_t>(r)];
        t->setItem(r, 0, new QTableWidgetItem(Q(i.mnemonic)));
        t->setItem(r, 1, new QTableWidgetItem(Q(i.unit)));
        t->setItem(r, 2, new QTableWidgetItem(Q(i.value)));
        t->setItem(r, 3, new QTableWidgetItem(Q(i.description)));
    }
    return t;
}

// Rows come back in table order, and blank ones are included: nothing is filtered here.
std::vector<CWellItem> ItemsOf(const QTableWidget* t) {
    std::vector<CWellItem> items;
    for (int r = 0; r < t->rowCount(); ++r)
        items.push_back({S(CellText(t, r, 0)), S(CellText(t, r, 1)), S(CellText(t, r, 2)), S(CellText(t, r, 3))});
    return items;
}

// The table with Add and Remove buttons below it.
QWidget* WithRowButtons(QTableWidget* table, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("&Add Item", page);
    auto* remove = new QPushButton("&Remove Item", page);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The new row goes below the current one, or at the end when no cell is current (currentRow()
    // is -1). With row 1 current in a table of three, it becomes row 2 and the old row 2 moves to
    // 3. Having the table as context ends the connection when the table is destroyed.
    QObject::connect(add, &QPushButton::clicked, table, [table] {
        const int r = table->currentRow() >= 0 ? table->currentRow() + 1 : table->rowCount();
        table->insertRow(r);
        table->setCurrentCell(r, 0);
    });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        if (table->currentRow() >= 0) table->removeRow(table->currentRow());
    });
    return page;
}
}  // namespace

CWellHeaderDlg::CWellHeaderDlg(const CStrataquillDoc& doc, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Well Header");
    const CWellHeaderEdit e = WellHeaderEditOf(doc);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    borehole_ = new QLineEdit(Q(e.boreholeId), this);
    form->addRow("&Borehole ID (written as WELL):", borehole_);
    layout->addLayout(form);

    auto* tabs = new QTabWidget(this);
    well_ = ItemTable(e.header.well, this);
    parameters_ = ItemTable(e.header.parameters, this);
    tabs->addTab(WithRowButtons(well_, tabs), "~&Well");
    tabs->addTab(WithRowButtons(parameters_, tabs), "~&Parameter");
    // Row r stands for trace r. This table gets no Add or Remove buttons, because Edit() returns
    // the descriptions by position alone.
    curves_ = new QTableWidget(static_cast<int>(doc.TraceCount()), 3, this);
    curves_->setHorizontalHeaderLabels({"Curve", "Unit", "Description"});
    curves_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < curves_->rowCount(); ++r) {
        const CTrace& t = *doc.TraceAt(static_cast<size_t>(r));
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(Q(c == 0 ? t.name : t.units));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);  // the property sheet edits these
            curves_->setItem(r, c, item);
        }
        curves_->setItem(r, 2, new QTableWidgetItem(Q(t.description)));
    }
    tabs->addTab(curves_, "&Curves");
    layout->addWidget(tabs);
    layout->addWidget(new QLabel("Items without a mnemonic are left out. STRT, STOP, STEP and NULL are written by the "
                                 "LAS export from the data.",
                                 this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}

CWellHeaderEdit CWellHeaderDlg::Edit() const {
    CWellHeaderEdit e;
    e.boreholeId = S(borehole_->text());
    e.header.well = ItemsOf(well_);
    e.header.parameters = ItemsOf(parameters_);
    // One description per row, blank ones too, so that entry r still belongs to trace r.
    for (int r = 0; r < curves_->rowCount(); ++r) e.descriptions.push_back(S(CellText(curves_, r, 2)));
    return e;
}

// False covers both a cancelled dialog and an accepted one for which ApplyWellHeaderEdit returns
// false.
bool RunWellHeaderDialog(QWidget* parent, CStrataquillDoc& doc) {
    CWellHeaderDlg dialog(doc, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return ApplyWellHeaderEdit(doc, dialog.Edit());
}

// "&Well Header..." of the Edit menu.
static CUiCommandRegistrar wellHeaderCommand{ID_WELL_HEADER, [](CCommandContext& c) {
    // The result says whether there was a document to work on; a cancelled dialog still returns
    // true.
    if (!c.doc) return false;
    RunWellHeaderDialog(c.parent, *c.doc);
    return true;
}};

}  // namespace sq::ui
