#pragma once

#include "core/lookup/LookupFrame.h"

class PopupEdit;
class QLineEdit;
namespace db {
class MemTable;
}
namespace grid {
class DataGrid;
}

// The two-level lookup frame: payees, payment items and staff with their codes and further
// columns. A choice can fill several boxes (a payee's bank name, account and tax number; an item's
// price) or a whole line of a grid.
//
// Set up like the one-level frame (see AA_OneQuery.h), with the extra boxes a choice fills:
//
//     Box_Company->setPopupPanel(PL_TwoQuery);
//     connect(Box_Company, &PopupEdit::initPopup, this, [this] {
//         SetupTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, QString(), PL_TwoQuery, Box_Company,
//                       Box_BankName, Box_BankNo, Box_TaxNo, Box_Department, "aa_company", "companyid",
//                       "companyid,tablecode,name,bank_name,bank_no,tax_no", "companyid", QString());
//     });
//
//     // the item column of the line grid: a choice writes the whole line
//     column.popupHandler = [this](QLineEdit *cellEditor, int sourceRow) {
//         FDM_Detail.setCurrentRow(sourceRow);
//         SetupTwoQuery(Frm_AA_TwoQuery1, 1, &FDM_Detail, cxGrid1, "tablecode", PL_TwoQuery, nullptr,
//                       nullptr, nullptr, nullptr, nullptr, "aa_goods", "goodsid", "*", "goodsid", QString());
//         Frm_AA_TwoQuery1->ShowUnderCell(cellEditor);
//     };
//
// The slip without lines hands its price box over first with SetPriceEdit and passes its one-line
// table as hostDataset in popup mode.
class TFrm_AA_TwoQuery : public LookupFrame
{
    Q_OBJECT
public:
    explicit TFrm_AA_TwoQuery(QWidget *parent = nullptr);

    QPointer<QWidget> BankNameBox;
    QPointer<QWidget> BankNoBox;
    QPointer<QWidget> TaxNoBox;
    QPointer<QWidget> PriceEdit;

protected:
    QStringList SearchColumns() const override;
    void ChooseCurrent() override;
    void ClearTarget() override;
    AddEditor AddEditorOf(const QString &table) const override;
    void PrepareAddEditor(QWidget *editor) const override;

private:
    void BuildColumns();
    void SetPayeeDetails(const QString &bankName, const QString &bankNo, const QString &taxNo);
    void SetPrice(const QVariant &price);
    QList<QPair<QString, QVariant>> ItemLine(bool fromRow) const;

    friend void SetupTwoQuery(TFrm_AA_TwoQuery *, int, db::MemTable *, grid::DataGrid *, const QString &, QWidget *,
                              PopupEdit *, QWidget *, QWidget *, QWidget *, QWidget *, const QString &,
                              const QString &, const QString &, const QString &, const QString &);
};

// Hands over the price box that a chosen payment item fills (the slip without lines).
void SetPriceEdit(TFrm_AA_TwoQuery *frame, QWidget *priceEdit);

// Prepares frame for a drop-down, as SetupOneQuery, with the three boxes a chosen payee fills
// (any may be null). departmentBox is accepted for the slip hosts and not used. The condition
// "loginflag=1" (the operator lists) hides "新增".
void SetupTwoQuery(TFrm_AA_TwoQuery *frame, int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid,
                   const QString &gridField, QWidget *hostPanel, PopupEdit *popupEdit, QWidget *bankNameBox,
                   QWidget *bankNoBox, QWidget *taxNoBox, QWidget *departmentBox, const QString &table,
                   const QString &keyField, const QString &fields, const QString &order, const QString &condition);
