/*
 * Creates or changes one pr_printcfg row and, for a new style, writes the template file behind it.
 * FormShow settles the mode, kind and key, Load builds its query from them, and FillControls moves
 * the result into the controls. For a save, CheckInput picks the template source, then Save packs
 * the control values into a function that works on copies of them. SavedRow finally copies the
 * stored row into the caller's grid. The steps share StyleKind, StyleId, NextCurNo and
 * TemplateSource, so each one needs those before it.
 */
#include "slips/PR_PrintCfgEdit1.h"

#include "slips/PR_PrintCfgListFiles.h"
#include "slips/PrintBill.h"
#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// QLineEdit cuts longer text at this length, typed or set by code: an imported file whose base
// name has 60 characters proposes the first 50 as the style name.
constexpr int kMaxTextLength = 50;

QLineEdit *NewTextBox(QWidget *parent, const char *objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(kMaxTextLength);
    return edit;
}

QLabel *GreyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    return label;
}

} // namespace

TFrm_PR_PrintCfgEdit1::TFrm_PR_PrintCfgEdit1(QWidget *owner)
    : RecordDialog(QStringLiteral("打印资料"), owner)
{
    setObjectName(QStringLiteral("Frm_PR_PrintCfgEdit1"));
    ComboBox1 = new QComboBox(Editors);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = NewTextBox(Editors, "Edit1");
    Edit2 = NewTextBox(Editors, "Edit2");
    Edit4 = NewTextBox(Editors, "Edit4");
    Edit3 = NewTextBox(Editors, "Edit3");
    // Read-only because SaveNewStyle takes the file name from this box, and the name must stay the
    // one built from the running number.
    Edit3->setReadOnly(true);
    Edit3->setStyleSheet(QStringLiteral("color: gray;"));
    CheckBox1 = new QCheckBox(QStringLiteral("默认样式"), Editors);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto *form = new QFormLayout(Editors);
    form->addRow(GreyLabel(QStringLiteral("样式类型："), Editors), ComboBox1);
    form->addRow(QStringLiteral("样式名称："), Edit1);
    form->addRow(QStringLiteral("自定义抬头："), Edit2);
    form->addRow(QStringLiteral("说明："), Edit4);
    form->addRow(GreyLabel(QStringLiteral("打印文件名称："), Editors), Edit3);
    form->addRow(QString(), CheckBox1);
    for (QLineEdit *edit : {Edit1, Edit2, Edit4, Edit3})
        edit->setMinimumWidth(260);

    BitBtn1->hide();
    BitBtn2->setText(QStringLiteral("保存(&S)"));
    BitBtn3->setText(QStringLiteral("取消(&C)"));
    setEnterOrder({Edit1, Edit2, Edit4, Edit3, BitBtn2});
    // The layout holds the dialog at its size hint, so it cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the kit's load, which reads the mode and the kind set here.
    OnFormShow(this, [this] { FormShow(); });
}

// Sets what Load and FillControls read afterwards. The combo must be filled and set here, since
// the load for a new style puts its current text into the condition.
void TFrm_PR_PrintCfgEdit1::FormShow()
{
    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("有明细付款单"), QStringLiteral("无明细付款单")});
    EditFlag = EditMode == 1 ? 1 : 0;
    // Stays 0 for a new style, and also when the grid has no table or no current row.
    StyleId = 0;
    if (EditMode == 1 && ListView && ListView->table() && ListView->currentSourceRow() >= 0)
        StyleId = ListView->table()->value(ListView->currentSourceRow(), QStringLiteral("printcfgid")).toInt();
    // A starting title for a new style; in change mode FillControls replaces it with the stored
    // one.
    Edit2->setText(QStringLiteral("付款单"));
    ComboBox1->setCurrentIndex(StyleKind == 1 ? 1 : 0);
    // Locked because the caller fixes the kind, and the running number and file name depend on it.
    ComboBox1->setEnabled(false);
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// A change fetches the whole row by its key. A new style fetches just the numbers in use, highest
// first, so that row 0 holds the maximum.
RecordLoad TFrm_PR_PrintCfgEdit1::Load() const
{
    if (EditMode == 1)
        return {.from = QStringLiteral("pr_printcfg"),
                .fields = QStringLiteral("*"),
                .order = QStringLiteral("printcfgid asc"),
                .condition = QStringLiteral("printcfgid=") + QString::number(StyleId)};
    // The kind is matched twice, by its caption in DefaultName and by its number in flag;
    // SaveNewStyle writes both columns from the same two sources.
    return {.from = QStringLiteral("pr_printcfg"),
            .fields = QStringLiteral("curno"),
            .order = QStringLiteral("curno desc"),
            .condition = QStringLiteral("DefaultName=") + SqlTextLiteral(ComboBox1->currentText())
                         + QStringLiteral(" and flag=") + QString::number(StyleKind)};
}

void TFrm_PR_PrintCfgEdit1::FillControls(int flag)
{
    if (flag == 1) {
        ComboBox1->setEnabled(false);
        const int kind = ComboBox1->findText(FDM_Edit1.value(0, QStringLiteral("DefaultName")).toString());
        // A stored caption that is not among the entries leaves the kind chosen by FormShow.
        if (kind >= 0)
            ComboBox1->setCurrentIndex(kind);
        Edit1->setText(FDM_Edit1.value(0, QStringLiteral("stylename")).toString());
        Edit2->setText(FDM_Edit1.value(0, QStringLiteral("MydefineName")).toString());
        Edit3->setText(FDM_Edit1.value(0, QStringLiteral("PrintFile")).toString());
        Edit4->setText(FDM_Edit1.value(0, QStringLiteral("remark")).toString());
        CheckBox1->setChecked(FDM_Edit1.value(0, QStringLiteral("defaultstyle")).toInt() != 0);
        return;
    }
    // Creating: the load brought the kind's running numbers, highest first.
    FDM_MaxNo = FDM_Edit1;
    // The copy has to be taken before this, as the number is read from it below. Emptying keeps a
    // bare curno row from passing for a stored style.
    FDM_Edit1.emptyRows();
    // With 3 and 7 in use the next number is 8, so gaps are not filled; with no rows it is 1.
    NextCurNo = (FDM_MaxNo.rowCount() > 0 ? FDM_MaxNo.value(0, QStringLiteral("curno")).toInt() : 0) + 1;
    // Number 8 gives ss_payment_y8.fr3 for kind 0 and ss_payment_n8.fr3 for kind 1, so both kinds
    // can use the same number without sharing a file.
    PrintFileName = (StyleKind == 1 ? QStringLiteral("ss_payment_n") : QStringLiteral("ss_payment_y"))
                    + QString::number(NextCurNo) + QStringLiteral(".fr3");
    Edit3->setText(PrintFileName);
}

bool TFrm_PR_PrintCfgEdit1::CheckInput()
{
    if (EditMode == 0) {
        // An imported file takes precedence over the kind's default template. A change of style
        // skips this, as it leaves the template alone.
        TemplateSource = ImportFile.isEmpty() ? DefaultTemplatePath(StyleKind) : ImportFile;
        if (!QFileInfo(TemplateSource).isFile()) {
            ShowInfoBox(QStringLiteral("模板报表文件不存在或丢失！"));
            return false;
        }
    }
    // The trim serves the test alone: a name of blanks is refused, but an accepted one is stored
    // as typed.
    return !Edit1->text().trimmed().isEmpty() || RefuseEmpty(Edit1, QStringLiteral("样式名称"));
}

RecordSave TFrm_PR_PrintCfgEdit1::Save()
{
    return EditMode == 1 ? SaveChangedStyle() : SaveNewStyle();
}

// Collects the control values first, so the returned function touches no widget. The function does
// its checks before it writes the file, and writes the file before the row, so a refusal by a
// check leaves nothing behind.
RecordSave TFrm_PR_PrintCfgEdit1::SaveNewStyle()
{
    const QString name = Edit1->text();
    const QString printFile = Edit3->text();
    const QString fields = QStringLiteral("stylename,DefaultName,MydefineName,remark,PrintFile,curno,flag,defaultstyle");
    // The values follow the order of the names in fields; change both together.
    const QString values = QStringList{SqlTextLiteral(name), SqlTextLiteral(ComboBox1->currentText()),
                                       SqlTextLiteral(Edit2->text()), SqlTextLiteral(Edit4->text()),
                                       SqlTextLiteral(printFile), QString::number(NextCurNo), QString::number(StyleKind),
                                       QString(CheckBox1->isChecked() ? u'1' : u'0')}
                               .join(u',');
    const QString duplicate = QStringLiteral("stylename=") + SqlTextLiteral(name) + QStringLiteral(" and flag=")
                              + QString::number(StyleKind);
    // Locals, because naming the members inside the function would capture this and read them when
    // the function runs, not as they are now.
    const QString source = TemplateSource;
    const int kind = StyleKind;
    return [=](db::MemTable &row) -> QString {
        const QString target = StyleFilePath(printFile);
        if (target.isEmpty())
            return QStringLiteral("保存失败！");
        {
            // The name is checked before any file is written, so a refused name leaves Print as it was.
            db::Connection connection(DataConnDefName);
            if (connection.scalar(QStringLiteral("select count(*) from pr_printcfg where stylename=?1 and flag=?2"),
                                  {name, kind})
                    .toInt()
                > 0)
                return QStringLiteral("样式名称重复！");
            // Never write over the template of another style, whatever numbers the rows carry.
            if (connection.scalar(QStringLiteral("select count(*) from pr_printcfg where PrintFile=?1"), {printFile})
                    .toInt()
                > 0) {
                WriteErrorLog(0, -1, 0, QStringLiteral("A_10001"), printFile + QStringLiteral(" belongs to a style"));
                return QStringLiteral("保存失败！");
            }
        }
        // The connection object ended with the block above, so it is not held during the file
        // work.
        QByteArray bytes;
        if (!ReadTemplateBytes(source, bytes))
            return QStringLiteral("模板报表文件不存在或丢失！");
        // Needed here too: a default template has not been through this check, and an imported
        // file may have changed since it was chosen.
        const QString invalid = CheckTemplateBytes(bytes, source);
        if (!invalid.isEmpty())
            return invalid;
        // The file comes before the row, so that a stored row does not point to a file that could
        // not be written.
        if (!WriteTemplateFile(target, bytes))
            return QStringLiteral("保存失败！");
        QString result;
        // InsertRecord can fail by exception or by returned message; either way the new file is
        // taken away again.
        try {
            result = InsertRecord(1, &row, QStringLiteral("pr_printcfg"), fields, values, duplicate,
                                  QStringLiteral("样式名称"), QStringLiteral("printcfgid"), 0, 0,
                                  QStringLiteral("pr_printcfg"), QStringLiteral("*"));
        } catch (...) {
            QFile::remove(target);
            throw;
        }
        if (!result.isEmpty())
            QFile::remove(target);
        return result;
    };
}

// Puts a column into the update when its control differs from the loaded row, so unchanged columns
// are not written back.
RecordSave TFrm_PR_PrintCfgEdit1::SaveChangedStyle()
{
    const db::MemTable loaded = FDM_Edit1;
    const auto text = [&](const char *field) { return loaded.value(0, QString::fromLatin1(field)).toString(); };
    const bool ticked = CheckBox1->isChecked();
    QString set;
    // Stands while the name is unchanged; a new name replaces it with a search for that name
    // within the kind.
    QString duplicate = QStringLiteral("printcfgid<0");
    if (Edit1->text() != text("stylename")) {
        set += QStringLiteral("stylename=") + SqlTextLiteral(Edit1->text()) + u',';
        duplicate = QStringLiteral("stylename=") + SqlTextLiteral(Edit1->text()) + QStringLiteral(" and flag=")
                    + QString::number(StyleKind);
    }
    if (Edit2->text() != text("MydefineName"))
        set += QStringLiteral("MydefineName=") + SqlTextLiteral(Edit2->text()) + u',';
    if (Edit4->text() != text("remark"))
        set += QStringLiteral("remark=") + SqlTextLiteral(Edit4->text()) + u',';
    // Compared as yes or no, so a stored value of 2 equals a ticked box.
    if (ticked != (loaded.value(0, QStringLiteral("defaultstyle")).toInt() != 0))
        set += ticked ? QStringLiteral("defaultstyle=1,") : QStringLiteral("defaultstyle=0,");
    const QString condition = QStringLiteral("printcfgid=") + QString::number(StyleId);
    // Each piece ends in a comma, so one character is dropped: "remark='x',defaultstyle=1,"
    // becomes "remark='x',defaultstyle=1".
    return [loaded, set = DropLastChar(set), duplicate, condition](db::MemTable &row) -> QString {
        // Without changes no update is sent, and the loaded row is handed back as the result.
        if (set.isEmpty()) {
            row = loaded;
            return QString();
        }
        return UpdateRecord(1, &row, QStringLiteral("pr_printcfg"), set, condition, duplicate, condition,
                            QStringLiteral("pr_printcfg"), QStringLiteral("printcfgid"), QStringLiteral("*"));
    };
}

// The catalog shows the stored row without loading its list again.
void TFrm_PR_PrintCfgEdit1::SavedRow()
{
    // With no grid table to update, or no stored row to copy, the list stays as it is.
    db::MemTable *table = ListView ? ListView->table() : nullptr;
    if (!table || FDM_Edit1.rowCount() == 0)
        return;
    if (EditMode == 1) {
        // Looked up by key, so the right row is filled even if the current row has moved; a style
        // no longer listed is skipped.
        const int row = table->find(QStringLiteral("printcfgid"), StyleId);
        if (row < 0)
            return;
        table->setCurrentRow(row);
        table->edit();
    } else {
        table->append();
    }
    // Columns are matched by name, so the two tables may differ in order and number; a column the
    // stored row lacks is left alone.
    for (const db::Field &field : table->fields()) {
        const int source = FDM_Edit1.fieldIndex(field.name);
        if (source < 0)
            continue;
        table->setFieldValue(field.name, FDM_Edit1.value(0, source));
    }
    table->post();
    ListView->setCurrentSourceRow(table->currentRow());
}
