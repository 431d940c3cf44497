/*
 * Fills the two-level lookup: it picks columns, search fields and the editor for new entries by
 * table name, and turns a chosen row into box texts or a host line. A set-up runs first and stores
 * the table, the mode and the target boxes in the frame, which the later steps read. The inherited
 * frame loads the rows into FDM_Pop and calls ChooseCurrent or ClearTarget, and these write
 * through WriteHostRow, SetPayeeDetails, SetPrice or the popup box. Mode 1 always targets the host
 * grid's current row; popup mode fills boxes and, for goods, also a host table if one was given.
 */
#include "core/lookup/AA_TwoQuery.h"

#include "core/grid/GridKit.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/WholeTexts.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// A null box, or one that is not a QLineEdit, is passed over silently, because qobject_cast yields
// null for both; callers can therefore hand over boxes the form does not have.
void SetBoxText(QWidget *box, const QString &text)
{
    // A payee's bank data may be longer than the slip's boxes allow typing: it arrives whole.
    if (auto *line = qobject_cast<QLineEdit *>(box))
        SetTextWhole(line, text);
}

struct ColumnSpec {
    const char *field;
    const char *caption;
};

// Tables not named here fall back to name and namecode. The captions are UTF-8 literals and the
// field names plain ASCII, which is why BuildColumns converts the two differently.
QList<ColumnSpec> ColumnsOf(const QString &table)
{
    if (table == QLatin1String("aa_goods"))
        return {{"tablecode", "项目编号"}, {"name", "项目名称"}, {"goodsmodal", "规格"}, {"unit_name", "单位"}, {"price", "单价"}};
    if (table == QLatin1String("aa_company"))
        return {{"tablecode", "收款单位编号"}, {"name", "收款单位名称"}, {"bank_name", "开户银行"}, {"bank_no", "开户账号"}, {"tax_no", "税号"}};
    if (table == QLatin1String("aa_staff"))
        return {{"tablecode", "员工编号"}, {"name", "员工姓名"}, {"namecode", "助记码"}};
    return {{"name", "名称"}, {"namecode", "助记码"}};
}

// The fields of an item that make a line, besides the item's own name and code.
const char *const ItemUserFields[] = {"suserdef1", "suserdef2", "suserdef3", "suserdef4", "suserdef5", "suserdef6"};
} // namespace

TFrm_AA_TwoQuery::TFrm_AA_TwoQuery(QWidget *parent)
    : LookupFrame(parent)
{
    setObjectName(QStringLiteral("Frm_AA_TwoQuery1"));
    cxGrid1->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setCellPaintHook(HighlightNumericCell);
}

void SetPriceEdit(TFrm_AA_TwoQuery *frame, QWidget *priceEdit)
{
    // SetupTwoQuery leaves this pointer as it is, so the price box stays attached through later
    // drop-downs until another call replaces it.
    frame->PriceEdit = priceEdit;
}

void SetupTwoQuery(TFrm_AA_TwoQuery *frame, int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid,
                   const QString &gridField, QWidget *hostPanel, PopupEdit *popupEdit, QWidget *bankNameBox,
                   QWidget *bankNoBox, QWidget *taxNoBox, QWidget * /*departmentBox*/, const QString &table,
                   const QString &keyField, const QString &fields, const QString & /*order*/,
                   const QString &condition)
{
    // Has to come first: it stores LookupTable, which AddAllowed, BuildColumns and the search
    // columns depend on, and empties FDM_Pop of the previous table's rows.
    frame->BeginSetup(mode, hostDataset, hostGrid, gridField, hostPanel, popupEdit, table, keyField, fields, condition);
    frame->BankNameBox = bankNameBox;
    frame->BankNoBox = bankNoBox;
    frame->TaxNoBox = taxNoBox;
    frame->SpBtClear->setVisible(true);
    frame->SpBtAdd->setVisible(condition != QLatin1String("loginflag=1") && frame->AddAllowed());
    // Grid mode is wide for any table. In popup mode goods and payees, with five columns each, get
    // 600 pixels, while a staff list gets 400.
    const bool wide = mode == 1 || table == QLatin1String("aa_goods") || table == QLatin1String("aa_company");
    if (hostPanel)
        hostPanel->resize(wide ? 600 : 400, hostPanel->height());
    frame->BuildColumns();
    frame->StartLoad();
}

// Rebuilt at each set-up, since one frame serves several tables in turn and the columns must
// follow LookupTable.
void TFrm_AA_TwoQuery::BuildColumns()
{
    QList<grid::GridColumn> columns;
    for (const ColumnSpec &spec : ColumnsOf(LookupTable)) {
        grid::GridColumn column;
        column.field = QString::fromLatin1(spec.field);
        column.caption = QString::fromUtf8(spec.caption);
        column.width = 100;
        column.readOnly = true;
        column.editor = grid::EditorKind::Text;
        if (column.field == QLatin1String("price")) {
            column.editor = grid::EditorKind::Currency;
            column.displayFormat = NumberDisplayFormat(1);
        }
        columns << column;
    }
    cxGrid1->setColumns(columns);
}

// Search puts these names into the SQL text behind the alias "a.", so each must be a real column
// of the table. They need not be shown: goods are also found by namecode and remark, which have no
// grid column.
QStringList TFrm_AA_TwoQuery::SearchColumns() const
{
    if (LookupTable == QLatin1String("aa_goods"))
        return {QStringLiteral("tablecode"), QStringLiteral("name"), QStringLiteral("namecode"), QStringLiteral("goodsmodal"),
                QStringLiteral("unit_name"), QStringLiteral("remark")};
    if (LookupTable == QLatin1String("aa_company"))
        return {QStringLiteral("name"), QStringLiteral("namecode"), QStringLiteral("tablecode"), QStringLiteral("bank_name"),
                QStringLiteral("bank_no"), QStringLiteral("tax_no")};
    if (LookupTable == QLatin1String("aa_staff"))
        return {QStringLiteral("name"), QStringLiteral("namecode"), QStringLiteral("tablecode"), QStringLiteral("phone"),
                QStringLiteral("adr"), QStringLiteral("remark")};
    return {QStringLiteral("name"), QStringLiteral("namecode")};
}

void TFrm_AA_TwoQuery::SetPayeeDetails(const QString &bankName, const QString &bankNo, const QString &taxNo)
{
    SetBoxText(BankNameBox, bankName);
    SetBoxText(BankNoBox, bankNo);
    SetBoxText(TaxNoBox, taxNo);
}

// A spin box takes the number, with null becoming 0. Any other box goes through SetBoxText, where
// null is written as "0" rather than as an empty text.
void TFrm_AA_TwoQuery::SetPrice(const QVariant &price)
{
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(PriceEdit.data()))
        spin->setValue(price.toDouble());
    else
        SetBoxText(PriceEdit, price.isNull() ? QStringLiteral("0") : price.toString());
}

// The values of a line made from the chosen item; without a row, the values that leave no trace
// of an item chosen earlier.
QList<QPair<QString, QVariant>> TFrm_AA_TwoQuery::ItemLine(bool fromRow) const
{
    // The order matters: ChooseCurrent overwrites entry 0 (tablecode) or entry 1 (name) by
    // position, so a new field belongs after these two.
    QList<QPair<QString, QVariant>> values;
    for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name"})
        values.append({QString::fromLatin1(field), fromRow ? FDM_Pop.fieldValue(QString::fromLatin1(field)) : QVariant(QString())});
    // Quantity and payment way are set only with a chosen item. Without one the price goes to 0
    // and the four texts to empty, while qty and d_skfs_name keep what the line already holds.
    if (fromRow) {
        values.append({QStringLiteral("qty"), QStringLiteral("1")});
        values.append({QStringLiteral("price"), FDM_Pop.fieldValue(QStringLiteral("price"))});
        values.append({QStringLiteral("d_skfs_name"), CurrentBillDefaults().DefaultPayMethod});
    } else {
        values.append({QStringLiteral("price"), 0});
    }
    return values;
}

// Takes the current row of FDM_Pop, or handles an empty list as "nothing matches". The grid branch
// ends by moving on in the host grid; the popup branch collects SelectedText and SelectedId and
// hands them to FinishPopupChoice at the end.
void TFrm_AA_TwoQuery::ChooseCurrent()
{
    const bool goods = LookupTable == QLatin1String("aa_goods");
    const bool listed = !FDM_Pop.isEmpty();
    if (LookupMode == 1) {
        if (listed) {
            QList<QPair<QString, QVariant>> line = ItemLine(true);
            for (const char *field : ItemUserFields)
                line.append({QString::fromLatin1(field), FDM_Pop.fieldValue(QString::fromLatin1(field)).toString()});
            WriteHostRow(line);
        } else if (KeepTypedText()) {
            // A typed code that names no item: nothing of an item chosen before may stay on the line.
            QList<QPair<QString, QVariant>> line = ItemLine(false);
            // With "X9" typed and nothing found, the line gets tablecode "X9", empty name, model
            // and unit, and price 0.
            line[0].second = Edit1->text();
            WriteHostRow(line);
        }
        // Runs even when nothing was written, so Enter on an empty list still closes the panel and
        // moves on.
        MoveToNextColumn();
        return;
    }

    if (!listed) {
        SelectedText.clear();
        SelectedId = 0;
        // Staff must come from the list: a typed name without a match leaves the box empty with id
        // 0, whatever the setting says. For other tables the typed text may stay, also with id 0.
        if (LookupTable != QLatin1String("aa_staff") && KeepTypedText())
            SelectedText = Edit1->text();
        // An unlisted payee has no bank data; an unlisted item no code, model, unit or price.
        if (LookupTable == QLatin1String("aa_company"))
            SetPayeeDetails(QString(), QString(), QString());
        if (goods) {
            SetPrice(0);
            if (HostDataset) {
                QList<QPair<QString, QVariant>> line = ItemLine(false);
                // Here the box holds the item's name, so the kept text goes into name, not into
                // tablecode as in grid mode. SelectedText is empty if typed text is not kept,
                // which clears the name too.
                line[1].second = SelectedText;
                WriteHostRow(line);
            }
        }
    } else {
        SelectedText = FDM_Pop.fieldValue(QStringLiteral("name")).toString();
        if (LookupTable == QLatin1String("aa_company")) {
            SelectedId = FDM_Pop.fieldValue(QStringLiteral("companyid")).toInt();
            SetPayeeDetails(FDM_Pop.fieldValue(QStringLiteral("bank_name")).toString(),
                            FDM_Pop.fieldValue(QStringLiteral("bank_no")).toString(),
                            FDM_Pop.fieldValue(QStringLiteral("tax_no")).toString());
        } else if (LookupTable == QLatin1String("aa_staff")) {
            SelectedId = FDM_Pop.fieldValue(QStringLiteral("staffid")).toInt();
        } else if (goods) {
            SelectedId = FDM_Pop.fieldValue(QStringLiteral("goodsid")).toInt();
            SetPrice(FDM_Pop.fieldValue(QStringLiteral("price")));
            // A host table in popup mode is the one-line table behind the form; WriteHostRow adds
            // that line if it does not exist yet.
            if (HostDataset)
                WriteHostRow(ItemLine(true));
        }
    }
    FinishPopupChoice(SelectedText, SelectedId);
}

// Undoes a choice without closing anything; ClearChoice closes the lookup afterwards.
void TFrm_AA_TwoQuery::ClearTarget()
{
    const bool goods = LookupTable == QLatin1String("aa_goods");
    if (LookupMode == 1) {
        // WriteHostRow appends a row to an empty table, so without this test clearing an empty
        // grid would create a blank line.
        if (HostDataset && !HostDataset->isEmpty()) {
            if (goods)
                WriteHostRow(ItemLine(false));
            else
                WriteHostRow({{LookupGridField, QString()}});
        }
        return;
    }
    if (PopupBox) {
        PopupBox->clear();
        // The tag carries the chosen id and BeginSetup reads it back at the next drop-down, so it
        // has to be reset together with the text.
        PopupBox->setTag(0);
    }
    if (LookupTable == QLatin1String("aa_company"))
        SetPayeeDetails(QString(), QString(), QString());
    if (goods) {
        SetPrice(0);
        if (HostDataset && !HostDataset->isEmpty())
            WriteHostRow(ItemLine(false));
    }
}

// An empty result means the table has no editor: AddAllowed then hides the add button and AddEntry
// returns at once. The second value is the right that AddEntry checks, the third the word used in
// its refusal text.
LookupFrame::AddEditor TFrm_AA_TwoQuery::AddEditorOf(const QString &table) const
{
    if (table == QLatin1String("aa_staff"))
        return {QStringLiteral("TFrm_AA_StaffEdit1"), QStringLiteral("0100303"), QStringLiteral("员工目录")};
    if (table == QLatin1String("aa_company"))
        return {QStringLiteral("TFrm_AA_CompanyEdit1"), QStringLiteral("0100503"), QStringLiteral("收款单位目录")};
    if (table == QLatin1String("aa_goods"))
        return {QStringLiteral("TFrm_AA_GoodsEdit1"), QStringLiteral("0100803"), QStringLiteral("付款项目目录")};
    return {};
}

// Called by AddEntry before the editor is shown. The presets are blank, so a new entry starts
// without a department or, for payees and items, without a category.
void TFrm_AA_TwoQuery::PrepareAddEditor(QWidget *editor) const
{
    if (LookupTable == QLatin1String("aa_staff")) {
        editor->setProperty("DefaultDepartmentName", QString());
    } else {
        editor->setProperty("DefaultTypeId", 0);
        editor->setProperty("DefaultTypeName", QString());
    }
}
