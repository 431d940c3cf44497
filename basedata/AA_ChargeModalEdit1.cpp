/*
 * Edits the lines of one payment template in a memory table and writes back the changes. When the
 * dialog is shown, a worker reads the column layout, the remark names and the stored lines, and
 * the window thread then builds the columns and puts the lines in. Typing, the menu commands and
 * the item selection all change FDM_Detail1. Saving posts the open line, checks the lines and
 * passes a copy to SaveTemplateLines on a worker; the dialog closes once that reports success. The
 * caller sets TemplateId and TemplateName before showing the dialog.
 */
#include "basedata/AA_ChargeModalEdit1.h"

#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/data/SaveEngine.h"
#include "core/data/SlipLineAmounts.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "core/kit/LineGrid.h"
#include "core/kit/ListDialog.h"
#include "core/kit/RunJob.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/lookup/LookupBoxes.h"
#include "core/shell/FlatButton.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

// Loading the layout and opening its configuration both use this name, so what the operator sets
// up is what the next build of the columns reads.
const QString TemplateLinesGrid = QStringLiteral("付款模板明细1");

// Everything the worker reads travels to the window thread in this one value, so the columns and
// the lines arrive together.
struct EditorLoad {
    GridLayout layout;
    QStringList lineRemarks;
    db::MemTable lines;
};

} // namespace

TFrm_AA_ChargeModalEdit1::TFrm_AA_ChargeModalEdit1(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("编辑模板明细"));
    // The amount is computed as a line is posted. A line still being typed can therefore show an
    // old amount, one more reason why the methods below post it before they use the table.
    FDM_Detail1.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    SpBtAdd = FlatButton(QStringLiteral("添加(&A)"), this);
    SpBtDelete = FlatButton(QStringLiteral("删除(&D)"), this);
    SpdOperator = FlatButton(QStringLiteral("其它操作"), this);
    LB_Hint = new QLabel(QStringLiteral("提示：表格中的产品字段可以自定义配置"), this);
    LB_Hint->setObjectName(QStringLiteral("LB_Hint"));
    LB_Hint->hide();
    auto *toolBar = new QHBoxLayout;
    toolBar->addWidget(SpBtAdd);
    toolBar->addWidget(SpBtDelete);
    toolBar->addWidget(SpdOperator);
    toolBar->addStretch(1);
    toolBar->addWidget(LB_Hint);

    cxGrid2 = NewLineGrid(this, &FDM_Detail1);

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them. Switching that
    // off on both leaves Enter to the grid, where it moves on through the cells.
    BitBtn1->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    auto *bottomBar = new QHBoxLayout;
    bottomBar->addStretch(1);
    bottomBar->addWidget(BitBtn1);
    bottomBar->addWidget(BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(toolBar);
    layout->addWidget(cxGrid2, 1);
    layout->addLayout(bottomBar);

    // Both panels and their query forms have to exist before BuildTemplateLineColumns, which hands
    // all four to the column builder. That first happens after the dialog is shown.
    PL_OneQuery = NewLookupPanel(this, QStringLiteral("PL_OneQuery"), Frm_AA_OneQuery1);
    PL_TwoQuery = NewLookupPanel(this, QStringLiteral("PL_TwoQuery"), Frm_AA_TwoQuery1);

    DetailPop1 = new QMenu(this);
    DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
    N1 = DetailPop1->addAction(QStringLiteral("表格列配置"), this, &TFrm_AA_ChargeModalEdit1::ConfigureColumns);
    DetailPop1->addSeparator();
    N3 = DetailPop1->addAction(QStringLiteral("新增一行"), QKeySequence(QStringLiteral("Ctrl+A")), this,
                               [this] { AddGridLine(cxGrid2, FDM_Detail1, false, {}); });
    N4 = DetailPop1->addAction(QStringLiteral("插入一行"), QKeySequence(QStringLiteral("Ctrl+I")), this,
                               [this] { AddGridLine(cxGrid2, FDM_Detail1, true, {QStringLiteral("chargemodaldetailid"),
                                                                                 QStringLiteral("chargemodalid")}); });
    N5 = DetailPop1->addAction(QStringLiteral("删除一行"), QKeySequence(QStringLiteral("Ctrl+D")), this,
                               [this] { DeleteGridLines(cxGrid2, FDM_Detail1, false); });
    N13 = DetailPop1->addAction(QStringLiteral("删除全部行"), QKeySequence(QStringLiteral("Ctrl+Alt+D")), this,
                                [this] { DeleteGridLines(cxGrid2, FDM_Detail1, true); });
    DetailPop1->addSeparator();
    N11 = DetailPop1->addAction(QStringLiteral("批量选择收费项目"), QKeySequence(Qt::Key_F2), this,
                                &TFrm_AA_ChargeModalEdit1::SelectItems);
    for (QAction *action : DetailPop1->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions(DetailPop1->actions());
    AttachGridPopupMenu(cxGrid2->view(), DetailPop1);

    // The buttons trigger the menu actions instead of repeating their code, so button, menu and
    // shortcut share one path.
    connect(SpBtAdd, &QPushButton::clicked, N3, &QAction::trigger);
    connect(SpBtDelete, &QPushButton::clicked, N5, &QAction::trigger);
    connect(SpdOperator, &QPushButton::clicked, this, [this] { PopupBelow(SpdOperator, DetailPop1); });
    // Enter or Tab past the last cell goes on into a new line. Queued: the grid is still moving its
    // cursor when it tells.
    connect(cxGrid2, &grid::DataGrid::passedLastCell, N3, &QAction::trigger, Qt::QueuedConnection);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_AA_ChargeModalEdit1::CheckTemplateLines);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);

    SetupGridDialog(this);
    // The caller fills in the template's id and name after the constructor has returned, so the
    // text that contains the name and the load that needs the id wait until the dialog is shown.
    OnFormShow(this, [this] {
        Label1->setText(QStringLiteral("    说明：将付款项目添加到付款模板【") + TemplateName
                        + QStringLiteral("】中，然后在批量开单中调用！"));
        LoadTemplateEditor();
    });
}

void TFrm_AA_ChargeModalEdit1::BuildTemplateLineColumns(db::MemTable layout, const QStringList &lineRemarks)
{
    BuildLineGridColumns(cxGrid2, FDM_Detail1, layout, lineRemarks,
                         {Frm_AA_OneQuery1, PL_OneQuery, Frm_AA_TwoQuery1, PL_TwoQuery});
}

void TFrm_AA_ChargeModalEdit1::LoadTemplateEditor()
{
    // The worker gets its own copy of the id and does not touch the dialog's members from another
    // thread.
    const qint64 templateId = TemplateId;
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_31112"), {}, cxGrid2},
        [templateId] {
            EditorLoad load;
            load.layout = LoadGridConfig(TemplateLinesGrid, 1);
            load.lineRemarks = LoadRemarkNames(1);
            LoadTableData(load.lines, 0, QStringLiteral("aa_chargemodaldetail a"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, QStringLiteral("chargemodalid=?"), {templateId});
            return load;
        },
        [this](EditorLoad load) {
            // The columns come before the lines because the builder is given FDM_Detail1 too.
            // Putting the lines in last makes the loaded rows the final content of the table;
            // ConfigureColumns keeps the same order.
            BuildTemplateLineColumns(load.layout.rows, load.lineRemarks);
            FDM_Detail1 = load.lines;
            cxGrid2->setFocus();
        });
}

void TFrm_AA_ChargeModalEdit1::ConfigureColumns()
{
    if (OpenGridConfig(TemplateLinesGrid) != 1)
        return;
    // A new layout changes the columns only: the lines typed so far stay, unsaved changes included.
    PostPendingGridLine(cxGrid2, FDM_Detail1);
    // The copy is taken after the open line is posted, so that line is in it, and before the
    // rebuild, which works on FDM_Detail1 itself. Swapping these steps could lose typed input.
    const db::MemTable kept = FDM_Detail1;
    BuildTemplateLineColumns(LoadGridConfig(TemplateLinesGrid, 1).rows, LoadRemarkNames(1));
    FDM_Detail1 = kept;
}

void TFrm_AA_ChargeModalEdit1::SelectItems()
{
    // A table without fields has nowhere to put picked items, as when F2 is pressed before the
    // load has delivered.
    if (FDM_Detail1.fieldCount() == 0)
        return;
    PostPendingGridLine(cxGrid2, FDM_Detail1);
    // The form is created by its registered name, so its class need not be known here. The cast
    // gives null both for a failed creation and for a form that is not a ListDialog. The
    // unique_ptr destroys the window on return, though it also has a parent; Qt then takes it off
    // the parent's list of children.
    std::unique_ptr<QWidget> window(CreateRegisteredForm(QStringLiteral("TFrm_Clt_GoodsSel1"), this));
    auto *selection = qobject_cast<ListDialog *>(window.get());
    if (!selection)
        return;
    // The selection receives the address of the table, not a copy, so it can work on the lines
    // being edited. The pointer stays valid because exec() returns before this method ends.
    selection->setProperty("TargetLines", QVariant::fromValue(&FDM_Detail1));
    selection->exec();
}

void TFrm_AA_ChargeModalEdit1::CheckTemplateLines()
{
    // The line under the cursor has to be posted first, or both the check and the copy for the
    // worker would miss what was just typed.
    PostPendingGridLine(cxGrid2, FDM_Detail1);
    const QString empty = CheckEmptyDetailRows(QStringLiteral("付款明细"), FDM_Detail1, QStringLiteral("tablecode"));
    if (!empty.isEmpty()) {
        ShowInfoBox(empty);
        return;
    }
    // Lines, id and name are copied for the worker, which then depends on nothing in the dialog
    // while it saves.
    const db::MemTable lines = FDM_Detail1;
    const qint64 templateId = TemplateId;
    const QString templateName = TemplateName;
    RunJob(
        this, {WaitSavingText, QStringLiteral("T_31113"), QStringLiteral("保存失败！"), cxGrid2},
        [lines, templateId, templateName] { return SaveTemplateLines(lines, templateId, templateName); },
        [this](const QString &result) {
            // The empty text and "no" both count as saved. With another text the message is shown
            // and the dialog stays open with its lines, so the operator can correct them and save
            // again.
            if (!result.isEmpty() && result != u"no") {
                ShowInfoBox(result);
                return;
            }
            // Set before the dialog ends, because the template window reads it after exec() to
            // decide whether to load its list again.
            TemplateSavedFlag = 1;
            // Saved lines are nothing to ask about: the dialog ends without passing the close question.
            accept();
        });
}

// Two states count as unsaved: a line still open in the editor, which the change log does not hold
// yet, and changes already posted. Answering no returns without calling the base class, which
// keeps the dialog open. A close() arrives here as well, since QDialog's close event calls
// reject() on a visible dialog.
void TFrm_AA_ChargeModalEdit1::reject()
{
    if ((FDM_Detail1.isEditing() || FDM_Detail1.changeCount() > 0)
        && !AskYesNo(QStringLiteral("模板已修改，是否放弃修改并退出？")))
        return;
    QDialog::reject();
}

// Works on its arguments alone, so it can run on a worker. It first describes the template's row,
// then adds the line changes, and sends both as one request.
QString SaveTemplateLines(const db::MemTable &lines, qint64 templateId, const QString &templateName)
{
    try {
        SaveRequest request;
        AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("0"));
        AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
        // The template's name row stays as it is: only its lines are written.
        AddJsonPair(request, QStringLiteral("updateflag"), QStringLiteral("0"));
        AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("aa_chargemodal"));
        AddJsonPair(request, QStringLiteral("m_fldname"), QString());
        // The name stands inside a quoted SQL literal, so it is escaped first; a quote in the name
        // would otherwise end the literal early.
        AddJsonPair(request, QStringLiteral("m_content"), QStringLiteral("name='") + EscapeSqlText(templateName) + u'\'');
        AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("chargemodalid"));
        // The id goes in as a number, while the other pairs here are texts. A double holds whole
        // numbers exactly up to 2^53.
        request.insert(QStringLiteral("m_pkid"), double(templateId));
        AddJsonPair(request, QStringLiteral("m_billcodde"), QString());
        AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("0"));
        AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
        AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
        BuildDetailChangeSet(lines, request, 0, QStringLiteral("aa_chargemodaldetail"),
                             QStringLiteral("chargemodaldetailid"));
        const SaveReply reply = SaveBillData(request);
        // A missing "msg" must be caught before it is read: it would convert to the empty text,
        // which the caller takes for success.
        if (!reply.contains(QStringLiteral("msg")))
            return QStringLiteral("保存失败！");
        return reply.value(QStringLiteral("msg")).toString();
    } catch (const std::exception &failure) {
        // An exception is logged and turned into the failure text, so the caller sees one kind of
        // result and the dialog stays open with its lines.
        WriteErrorLog(0, -1, 0, QStringLiteral("B_10000"), QString::fromUtf8(failure.what()));
        return QStringLiteral("保存失败！");
    }
}
