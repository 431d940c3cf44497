#pragma once

#include "core/lookup/LookupFrame.h"

class PopupEdit;
namespace db {
class MemTable;
}
namespace grid {
class DataGrid;
}

// The one-level lookup frame: names and pinyin initials of a small dictionary (units, payment ways,
// departments), picked into a popup edit or into a field of a host grid's row.
//
// A host form carries one frame in one popup panel and sets it up before every drop-down:
//
//     PL_OneQuery = new QWidget(this, Qt::Popup);
//     Frm_AA_OneQuery1 = new TFrm_AA_OneQuery(PL_OneQuery);
//     (new QVBoxLayout(PL_OneQuery))->addWidget(Frm_AA_OneQuery1);
//
//     // a header box
//     Box_Department->setPopupPanel(PL_OneQuery);
//     connect(Box_Department, &PopupEdit::initPopup, this, [this] {
//         SetupOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, QString(), PL_OneQuery, Box_Department,
//                       "aa_department", "departmentid", "*", "departmentid", QString());
//     });
//
//     // a lookup column of the line grid: the choice goes into the row's "unit_name"
//     column.editor = grid::EditorKind::Popup;
//     column.popupHandler = [this](QLineEdit *cellEditor, int sourceRow) {
//         FDM_Detail.setCurrentRow(sourceRow);
//         SetupOneQuery(Frm_AA_OneQuery1, 1, &FDM_Detail, cxGrid1, "unit_name", PL_OneQuery, nullptr,
//                       "aa_unit", "unitid", "*", "unitid", QString());
//         Frm_AA_OneQuery1->ShowUnderCell(cellEditor);
//     };
class TFrm_AA_OneQuery : public LookupFrame
{
    Q_OBJECT
public:
    explicit TFrm_AA_OneQuery(QWidget *parent = nullptr);

    // Caption and label word handed to the dictionary editor of "新增".
    QString AddCaption;
    QString AddLabelWord;

protected:
    QStringList SearchColumns() const override;
    void ChooseCurrent() override;
    void ClearTarget() override;
    AddEditor AddEditorOf(const QString &table) const override;
    void PrepareAddEditor(QWidget *editor) const override;

private:
    friend void SetupOneQuery(TFrm_AA_OneQuery *, int, db::MemTable *, grid::DataGrid *, const QString &, QWidget *,
                              PopupEdit *, const QString &, const QString &, const QString &, const QString &,
                              const QString &);
};

// Prepares frame for a drop-down: mode 0 popup (the choice goes to popupEdit), 1 grid (into
// gridField of hostDataset's current row, shown by hostGrid). Lists one page of table's active rows
// by keyField; condition, when not empty, is SQL added to every load. order is not used: the list
// is always in key order.
void SetupOneQuery(TFrm_AA_OneQuery *frame, int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid,
                   const QString &gridField, QWidget *hostPanel, PopupEdit *popupEdit, const QString &table,
                   const QString &keyField, const QString &fields, const QString &order, const QString &condition);
