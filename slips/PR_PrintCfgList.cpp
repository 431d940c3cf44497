/*
 * Lists the print styles of one kind and runs the commands on them. A pick in the tree sets
 * StyleKind and StyleWhere, and the list is loaded through Query and ListCondition. The file
 * commands take the current row from the loaded table and turn its PrintFile into a path with
 * StyleFilePath, which gives empty text for a name it refuses. New styles and changed details go
 * through OpenEditor, which lends the editor the grid so that the saved row appears without a
 * reload. Deleting runs through the kit, with MayDelete and the deleteRow function of Query as its
 * hooks.
 */
#include "slips/PR_PrintCfgList.h"

#include "core/print/ReportDesign.h"

#include "slips/PR_PrintCfgEdit1.h"
#include "slips/PR_PrintCfgListFiles.h"
#include "slips/PrintBill.h"
#include "core/grid/FixedColumn.h"
#include "core/kit/RunJob.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both spellings are listed because some platforms tell upper from lower case in file patterns.
const QString TemplateFileFilter = QStringLiteral("样式文件 (*.fr3 *.FR3)");

// Builds the refusal text from the operation's name, so the callers simply stop on false and add
// no message of their own.
bool Allowed(const QString &code, const QString &operation)
{
    return CheckRight(code, RightRefusalText(RefusalPathStaff, QStringLiteral("打印配置"), operation));
}

} // namespace

TFrm_PR_PrintCfgList::TFrm_PR_PrintCfgList(QWidget *owner)
    : ListDialog(QStringLiteral("打印配置"), QString(), {}, owner)
{
    setObjectName(QStringLiteral("Frm_PR_PrintCfgList"));
    UseFixedColumns({ReadOnlyColumn(QStringLiteral("stylename"), QStringLiteral("样式名称"), 160),
                     ReadOnlyColumn(QStringLiteral("MydefineName"), QStringLiteral("自定义抬头"), 160),
                     ReadOnlyColumn(QStringLiteral("remark"), QStringLiteral("说明"), 260),
                     ReadOnlyColumn(QStringLiteral("defaultstyle"), QStringLiteral("默认"), 80, grid::EditorKind::CheckBox),
                     ReadOnlyColumn(QStringLiteral("PrintFile"), QStringLiteral("打印文件名称"), 130)});
    UseAllRows();
    HideSearch();
    DropGridMenu();
    // The order of the entries matters: the first stands for kind 0 and the second for kind 1, the
    // values stored in flag.
    UseEntryTree({QStringLiteral("有明细样式"), QStringLiteral("无明细样式")}, [this](int kind) { TreeView1Click(kind); });
    TreeView1->setFixedWidth(140);
    // Cells take no typing; name, title, remark and default mark are changed in the editor dialog.
    cxGrid1->setEditable(false);
    cxGrid1->setFooterVisible(false);
    // No popup menu, so no hint at one.
    cxGrid1->setToolTip(QString());

    const auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto default, so Enter could otherwise press one of them,
        // the delete button included.
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
        return b;
    };
    BitBtn1 = button(QStringLiteral("编辑样式"), "BitBtn1");
    BitBtn2 = button(QStringLiteral("新增样式"), "BitBtn2");
    BitBtn8 = button(QStringLiteral("修改抬头"), "BitBtn8");
    BitBtn10 = button(QStringLiteral("导入样式"), "BitBtn10");
    BitBtn4 = button(QStringLiteral("导出样式"), "BitBtn4");
    BitBtn9 = button(QStringLiteral("恢复默认样式"), "BitBtn9");
    BitBtn7 = button(QStringLiteral("删除样式"), "BitBtn7");
    BitBtn5 = button(QStringLiteral("预览样式"), "BitBtn5");
    BitBtn3 = button(QStringLiteral("退出(&C)"), "BitBtn3");

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn8, BitBtn10, BitBtn4, BitBtn9, BitBtn7, BitBtn5})
        buttons->addWidget(b);
    // The stretch takes up the spare height and keeps the exit button at the bottom, apart from
    // the commands.
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    Body->addLayout(buttons);

    // A double click takes the same path as the button, right check included.
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, [this] { BitBtn8Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn2Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn8Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::ImportPrintStyle);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn4Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn9Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn7Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFrm_PR_PrintCfgList::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

// Stores the choice and starts no load itself. Kind 1 gives the condition " 1=1 and flag=1", which
// ListCondition hands to the next load; OpenEditor and the restore use StyleKind.
void TFrm_PR_PrintCfgList::TreeView1Click(int kind)
{
    StyleKind = kind;
    StyleWhere = QStringLiteral(" 1=1 and flag=") + QString::number(StyleKind);
}

ListQuery TFrm_PR_PrintCfgList::Query() const
{
    // Default styles come first, then the others by running number; keyField names the column
    // whose value deleteRow receives.
    ListQuery query{.from = QStringLiteral("pr_printcfg"),
                    .fields = QStringLiteral("*"),
                    .order = QStringLiteral("defaultstyle desc,curno asc"),
                    .keyField = QStringLiteral("printcfgid")};
    // The file goes with its row: its name is read from the stored row, not from the grid.
    query.deleteRow = [](qint64 printcfgid) {
        // The function captures nothing and opens its own connection, so it depends neither on the
        // dialog nor on the grid's current row.
        const QVariant printFile = db::Connection(DataConnDefName)
                                       .scalar(QStringLiteral("select PrintFile from pr_printcfg where printcfgid=?1"),
                                               {printcfgid});
        return DeleteStyleWithFile(printcfgid, printFile.toString());
    };
    return query;
}

// Answers for the delete that BitBtn7Click starts, which is why that method has no check of its
// own.
bool TFrm_PR_PrintCfgList::MayDelete()
{
    return Allowed(QStringLiteral("0101505"), QStringLiteral("删除"));
}

// The row count is tested first, so a position left over in the grid cannot name a row of an empty
// list.
int TFrm_PR_PrintCfgList::CurrentStyleRow() const
{
    return FDM_Master1.rowCount() > 0 ? cxGrid1->currentSourceRow() : -1;
}

// Reads the loaded list, not the database. Callers make sure first that CurrentStyleRow is not -1.
QString TFrm_PR_PrintCfgList::CurrentStyleText(const char *field) const
{
    return FDM_Master1.value(CurrentStyleRow(), QString::fromLatin1(field)).toString();
}

// The editor's members must be set before exec, because its FormShow reads them when it is shown.
// An empty importFile makes a new style start from the kind's default template.
void TFrm_PR_PrintCfgList::OpenEditor(int editMode, const QString &importFile, const QString &styleName)
{
    TFrm_PR_PrintCfgEdit1 editor(this);
    editor.EditMode = editMode;
    editor.StyleKind = StyleKind;
    editor.ImportFile = importFile;
    editor.ListView = cxGrid1;
    // The proposed name can be set this early because neither FormShow nor the creating branch of
    // FillControls writes to Edit1.
    if (!styleName.isEmpty())
        editor.Edit1->setText(styleName);
    editor.exec();
}

void TFrm_PR_PrintCfgList::BitBtn2Click()
{
    if (Allowed(QStringLiteral("0101503"), QStringLiteral("新增")))
        OpenEditor(0, QString(), QString());
}

void TFrm_PR_PrintCfgList::BitBtn1Click()
{
    if (!Allowed(QStringLiteral("0101504"), QStringLiteral("修改")) || CurrentStyleRow() < 0)
        return;
    // A row without a file name gets a different message from one whose file cannot be found.
    if (CurrentStyleText("PrintFile").trimmed().isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择您要编辑的样式！"));
        return;
    }
    const QString path = StyleFilePath(CurrentStyleText("PrintFile"));
    // A refused name and an absent file end in the same message.
    if (path.isEmpty() || !QFile::exists(path)) {
        ShowInfoBox(MissingStyleFileText);
        return;
    }
    // The designer gets the template's path and the style name; no pr_printcfg row is written
    // here.
    DesignPrintTemplate(path, CurrentStyleText("stylename"), this);
}

// Opens the details of the current style, under the same right as editing or restoring its
// template.
void TFrm_PR_PrintCfgList::BitBtn8Click()
{
    if (Allowed(QStringLiteral("0101504"), QStringLiteral("修改")) && CurrentStyleRow() >= 0)
        OpenEditor(1, QString(), QString());
}

void TFrm_PR_PrintCfgList::ImportPrintStyle()
{
    if (!Allowed(QStringLiteral("0101503"), QStringLiteral("新增")))
        return;
    const QString file = ChooseOpenFile(this, QStringLiteral("导入样式"), QString(), TemplateFileFilter);
    if (file.isEmpty())
        return;
    // Only a file the report engine can load becomes a style; the editor copies it when it saves.
    // Reading and checking a large template takes seconds: a job, behind the wait display.
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_21092"), InvalidTemplateText},
        [file] {
            // The job's work holds a copy of the path and returns a text, empty when the template
            // is usable; an unreadable file and an invalid one give the same text.
            QByteArray bytes;
            return ReadTemplateBytes(file, bytes) ? CheckTemplateBytes(bytes, file) : InvalidTemplateText;
        },
        [this, file](const QString &invalid) {
            // Only the path goes on to the editor, which reads the file again when saving. The
            // name without its last extension becomes the proposed style name: a.b.fr3 gives a.b.
            if (!invalid.isEmpty()) {
                ShowInfoBox(invalid);
                return;
            }
            // The editor loads on a job of its own: it opens once this one has ended.
            QTimer::singleShot(0, this, [this, file] { OpenEditor(0, file, QFileInfo(file).completeBaseName()); });
        });
}

void TFrm_PR_PrintCfgList::BitBtn4Click()
{
    if (!Allowed(QStringLiteral("0101506"), QStringLiteral("导出")) || CurrentStyleRow() < 0)
        return;
    QString proposed = CurrentStyleText("stylename") + QStringLiteral(".fr3");
    // Slashes in a style name would be taken for folders, so A/B is proposed as A_B.fr3.
    proposed.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString target = ChooseSaveFile(this, QStringLiteral("导出样式"), proposed, TemplateFileFilter);
    if (target.isEmpty())
        return;
    const QString source = StyleFilePath(CurrentStyleText("PrintFile"));
    QByteArray bytes;
    // The empty path is tested first, so a refused name does not reach the read.
    if (source.isEmpty() || !ReadTemplateBytes(source, bytes)) {
        ShowInfoBox(MissingStyleFileText);
        return;
    }
    ShowInfoBox(WriteTemplateFile(target, bytes) ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"));
}

void TFrm_PR_PrintCfgList::BitBtn9Click()
{
    if (!Allowed(QStringLiteral("0101504"), QStringLiteral("修改")) || CurrentStyleRow() < 0)
        return;
    if (!AskYesNo(QStringLiteral("是否确定恢复默认样式？")))
        return;
    const QString printFile = CurrentStyleText("PrintFile");
    if (printFile.trimmed().isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择您要恢复的样式！"));
        return;
    }
    // Resolved before the default template is read, so a refused name stops the restore early.
    const QString target = StyleFilePath(printFile);
    if (target.isEmpty()) {
        ShowInfoBox(InvalidStyleFileNameText);
        return;
    }
    // The kind of the list serves for the row as well, since StyleWhere limits the list to that
    // kind.
    const QString source = DefaultTemplatePath(StyleKind);
    QByteArray bytes;
    if (!ReadTemplateBytes(source, bytes)) {
        ShowInfoBox(MissingStyleFileText);
        return;
    }
    // The old template is replaced in one step, so a failed restore leaves it as it was.
    const bool restored = CheckTemplateBytes(bytes, source).isEmpty() && WriteTemplateFile(target, bytes);
    // A restore concerns the file alone: the row keeps its name, title, remark and default mark.
    ShowInfoBox(restored ? QStringLiteral("恢复成功！") : QStringLiteral("恢复失败！"));
}

// Each chosen style goes through deleteRow of Query, which removes the row and its file together.
void TFrm_PR_PrintCfgList::BitBtn7Click()
{
    DeleteSelectedRows();
}

void TFrm_PR_PrintCfgList::BitBtn5Click()
{
    if (CurrentStyleRow() < 0)
        return;
    // Stops before PrintBill, which gets the style by its key and not by its file name.
    if (CurrentStyleText("PrintFile").trimmed().isEmpty()) {
        ShowInfoBox(QStringLiteral("请选择您要预览的样式！"));
        return;
    }
    // Without a slip the template shows over empty print tables that still know every field.
    PrintBill(0, nullptr, 0, FDM_Master1.value(CurrentStyleRow(), QStringLiteral("printcfgid")).toInt(), this);
}

void RegisterPrintCfgList()
{
    // Each call of the factory makes a new dialog for the given owner.
    RegisterFormFactory(QStringLiteral("TFrm_PR_PrintCfgList"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_PR_PrintCfgList(owner); });
}
