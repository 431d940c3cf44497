/*
 * Edits one department: the key is read first, the row is loaded by it, the controls are filled,
 * and on saving the input is checked before Save reads it. Save does no database work itself; it
 * returns a function that does, holding copies of all the values it needs. Changing a department
 * writes just the fields that differ from the loaded row, and a new name is carried over to the
 * staff who bear the old one.
 */
#include "basedata/Clt_DepartmentEdit1.h"

#include "basedata/EditorBoxes.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/InitialsFollowName.h"
#include "platform/db/Connection.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TFrm_Clt_DepartmentEdit1::TFrm_Clt_DepartmentEdit1(QWidget *owner)
    : RecordDialog(QStringLiteral("部门资料"), owner)
{
    Edit1 = EditorBox(Editors, "Edit1", 200);
    Edit5 = EditorBox(Editors, "Edit5", 200);
    Edit2 = EditorBox(Editors, "Edit2", 50);
    Edit4 = EditorBox(Editors, "Edit4", 10);
    Edit3 = EditorBox(Editors, "Edit3", 255);
    CheckBox1 = new QCheckBox(QStringLiteral("停用标志"), Editors);
    auto *form = new QFormLayout(Editors);
    form->addRow(QStringLiteral("名称："), Edit1);
    form->addRow(QStringLiteral("助记码："), Edit5);
    form->addRow(QStringLiteral("负责人："), Edit2);
    form->addRow(QStringLiteral("单据代号："), Edit4);
    form->addRow(QStringLiteral("备注："), Edit3);
    form->addRow(QString(), CheckBox1);
    setEnterOrder({Edit1, Edit5, Edit2, Edit4, Edit3});
    setRights(QStringLiteral("0100203"), QStringLiteral("0100204"));

    InitialsFollowName(Edit1, Edit5);
}

void TFrm_Clt_DepartmentEdit1::BeforeLoad()
{
    // Must come before Load, which binds this key in its condition.
    DepartmentId = EditedRowKey(QStringLiteral("departmentid"));
}

RecordLoad TFrm_Clt_DepartmentEdit1::Load() const
{
    return {.from = QStringLiteral("aa_department"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("departmentid asc"),
            .condition = QStringLiteral("departmentid=?1"),
            .params = {DepartmentId}};
}

void TFrm_Clt_DepartmentEdit1::FillControls(int flag)
{
    const auto text = [this, flag](const char *field) { return LoadedText(flag, QLatin1String(field)); };
    Edit1->setText(flag ? text("name") : InitialName);
    // Set after the name, so a stored code stands even if setting the name has filled this box.
    Edit5->setText(text("namecode"));
    Edit2->setText(text("controller"));
    Edit4->setText(text("billmark"));
    Edit3->setText(text("remark"));
    CheckBox1->setChecked(LoadedFlag(flag, QStringLiteral("useflag")));
}

bool TFrm_Clt_DepartmentEdit1::CheckInput()
{
    // Staff and slips carry the name as text: blanks around it would make two departments of one.
    Edit1->setText(Edit1->text().trimmed());
    // A name of blanks only is empty after trimming and is refused; RefuseEmpty runs just in that
    // case and its result is the answer.
    return !Edit1->text().isEmpty() || RefuseEmpty(Edit1, QStringLiteral("名称"));
}

RecordSave TFrm_Clt_DepartmentEdit1::Save()
{
    const QString name = EscapeSqlText(Edit1->text());
    // texts and fields are matched by position, in the comparison and in the insert alike: a field
    // added to one list needs its partner at the same place in the other.
    const QStringList texts{Edit1->text(), Edit5->text(), Edit2->text(), Edit4->text(), Edit3->text()};
    const QStringList fields{QStringLiteral("name"), QStringLiteral("namecode"), QStringLiteral("controller"),
                             QStringLiteral("billmark"), QStringLiteral("remark")};
    const bool stopped = CheckBox1->isChecked();
    const QString table = QStringLiteral("aa_department");
    const QString keyField = QStringLiteral("departmentid");

    if (SaveMode == 2) {
        // A copy, because the returned function may need the loaded row after this method has
        // ended.
        const db::MemTable loaded = FDM_Edit1;
        QStringList set;
        // Only changed fields enter the SET list, so a value that someone else has meanwhile saved
        // in another field isn't overwritten with the old one.
        for (int i = 0; i < fields.size(); ++i) {
            if (texts[i] != loaded.value(0, fields[i]).toString())
                set << fields[i] + QStringLiteral("='") + EscapeSqlText(texts[i]) + u'\'';
        }
        // Compared as truth values: a missing mark reads as 0 and equals an unticked box.
        if (stopped != (loaded.value(0, QStringLiteral("useflag")).toInt() != 0))
            set << QStringLiteral("useflag=") + QString::number(int(stopped));
        // An empty SET list would be no valid update; the loaded row is handed back as the saved
        // one, with the empty text for success.
        if (set.isEmpty())
            return [loaded](db::MemTable &row) {
                row = loaded;
                return QString();
            };
        const QString oldName = loaded.value(0, QStringLiteral("name")).toString();
        const QString newName = Edit1->text();
        const bool renamed = newName != oldName;
        const QString key = keyField + u'=' + QString::number(DepartmentId);
        // With the name unchanged, a search for it would find the department itself, so the
        // condition then asks for negative keys instead.
        const QString duplicate = renamed ? QStringLiteral("name='") + name + u'\'' : QStringLiteral("departmentid<0");
        // Staff are matched to their department by name; slips keep the name they were written with.
        const auto staffFollow = [=](db::Connection &connection) {
            // The names are bound as parameters and therefore go in unescaped, unlike name, which
            // is escaped for use inside SQL text.
            if (renamed)
                connection.exec(QStringLiteral("update aa_staff set department_name=?1 where department_name=?2"),
                                {newName, oldName});
        };
        // Everything is captured by value and no control is read in here, so later typing can't
        // alter what is saved.
        return [=, setList = set.join(u',')](db::MemTable &row) {
            return UpdateRecord(1, &row, table, setList, key, duplicate, key, table, keyField, QStringLiteral("*"),
                                staffFollow);
        };
    }

    QStringList values;
    for (const QString &text : texts)
        values << u'\'' + EscapeSqlText(text) + u'\'';
    // The stop mark comes last among the values, just as useflag is appended last to the field
    // list below.
    values << QString::number(int(stopped));
    // A new department always has its name checked for duplicates, since there is no earlier name
    // to compare with.
    return [=, fieldList = fields.join(u',') + QStringLiteral(",useflag"), valueList = values.join(u',')](db::MemTable &row) {
        return InsertRecord(1, &row, table, fieldList, valueList, QStringLiteral("name='") + name + u'\'',
                            QStringLiteral("名称"), keyField, 0, 0, table, QStringLiteral("*"));
    };
}
