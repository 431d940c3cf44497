/*
 * A two-column lookup list, name and code, that serves several small tables. SetupOneQuery binds
 * the frame to its host, starts the load and picks the wording for adding a record. A choice or a
 * clearing then goes one of two ways by LookupMode: into a field of the host's current row, or
 * into the popup box with its id.
 */
#include "core/lookup/AA_OneQuery.h"

#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrm_AA_OneQuery::TFrm_AA_OneQuery(QWidget *parent)
    : LookupFrame(parent)
{
    setObjectName(QStringLiteral("Frm_AA_OneQuery1"));
    cxGrid1->view()->horizontalHeader()->hide();
    grid::GridColumn name;
    name.field = QStringLiteral("name");
    name.width = 165;
    name.readOnly = true;
    grid::GridColumn nameCode;
    nameCode.field = QStringLiteral("namecode");
    nameCode.width = 90;
    nameCode.readOnly = true;
    cxGrid1->setColumns({name, nameCode});
}

void SetupOneQuery(TFrm_AA_OneQuery *frame, int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid,
                   const QString &gridField, QWidget *hostPanel, PopupEdit *popupEdit, const QString &table,
                   const QString &keyField, const QString &fields, const QString & /*order*/,
                   const QString &condition)
{
    frame->BeginSetup(mode, hostDataset, hostGrid, gridField, hostPanel, popupEdit, table, keyField, fields, condition);
    if (hostPanel)
        hostPanel->resize(400, hostPanel->height());
    frame->StartLoad();
    // The frame can be set up again for another table, so the wording of the previous one is
    // dropped first. Tables other than the two below leave both texts empty.
    frame->AddCaption.clear();
    frame->AddLabelWord.clear();
    if (table == QLatin1String("aa_unit")) {
        frame->AddCaption = QStringLiteral("计量单位");
        frame->AddLabelWord = QStringLiteral("单位");
    } else if (table == QLatin1String("aa_chargetype")) {
        frame->AddCaption = QStringLiteral("付款方式");
        frame->AddLabelWord = QStringLiteral("方式");
    }
    frame->SpBtAdd->setVisible(frame->AddAllowed());
}

QStringList TFrm_AA_OneQuery::SearchColumns() const
{
    return {QStringLiteral("name"), QStringLiteral("namecode")};
}

void TFrm_AA_OneQuery::ChooseCurrent()
{
    // With nothing listed, the id is 0 and the text is what was typed, or empty when KeepTypedText
    // says no.
    if (FDM_Pop.isEmpty()) {
        SelectedText = KeepTypedText() ? Edit1->text() : QString();
        SelectedId = 0;
    } else {
        SelectedText = FDM_Pop.fieldValue(QStringLiteral("name")).toString();
        SelectedId = FDM_Pop.fieldValue(LookupKeyField).toInt();
    }
    // Mode 1 writes only the name into the host row; SelectedId is not stored there. The other
    // modes pass both on.
    if (LookupMode == 1) {
        WriteHostRow({{LookupGridField, SelectedText}});
        MoveToNextColumn();
    } else {
        FinishPopupChoice(SelectedText, SelectedId);
    }
}

void TFrm_AA_OneQuery::ClearTarget()
{
    if (LookupMode == 1) {
        // Without a current host row there is nothing to blank, so the write is skipped.
        if (HostDataset && !HostDataset->isEmpty())
            WriteHostRow({{LookupGridField, QString()}});
    } else if (PopupBox) {
        PopupBox->clear();
        // Tag 0 matches the id ChooseCurrent uses when no record is chosen.
        PopupBox->setTag(0);
    }
}

LookupFrame::AddEditor TFrm_AA_OneQuery::AddEditorOf(const QString &table) const
{
    // Departments have an editor of their own; every other table shares the general one, which
    // PrepareAddEditor has to tell what it edits.
    if (table == QLatin1String("aa_department"))
        return {QStringLiteral("TFrm_Clt_DepartmentEdit1"), QStringLiteral("0100203"), QStringLiteral("部门目录")};
    return {QStringLiteral("TFrm_AA_BaseEdit1"), QStringLiteral("0100103"), QStringLiteral("系统字典")};
}

void TFrm_AA_OneQuery::PrepareAddEditor(QWidget *editor) const
{
    if (LookupTable == QLatin1String("aa_department"))
        return;
    // These properties must be set before the shared editor is used, as its class name alone does
    // not say which table or key it works on.
    editor->setWindowTitle(AddCaption);
    editor->setProperty("Caption", AddCaption);
    editor->setProperty("LabelWord", AddLabelWord);
    editor->setProperty("TableName", LookupTable);
    editor->setProperty("NameField", QStringLiteral("name"));
    editor->setProperty("KeyField", LookupKeyField);
}
