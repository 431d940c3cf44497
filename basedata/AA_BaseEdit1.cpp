/*
 * Edits one entry of a dictionary table: its name, initials, default mark and stopped mark. The
 * table, key column and name column come from the Dict members, so the same dialog serves several
 * tables. BeforeLoad fixes the key that Load and Save use, FillControls shows the row, and
 * CheckInput trims the name that Save then reads. Save itself changes no data: it returns a
 * function that does the insert or update.
 */
#include "basedata/AA_BaseEdit1.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/InitialsFollowName.h"
#include "platform/db/Connection.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFrm_AA_BaseEdit1::TFrm_AA_BaseEdit1(QWidget *owner)
    : RecordDialog(QString(), owner)
{
    Label4 = new QLabel(Editors);
    Edit1 = new QLineEdit(Editors);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(Editors);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    CheckBox2 = new QCheckBox(QStringLiteral("默认标志"), Editors);
    CheckBox1 = new QCheckBox(QStringLiteral("停用标志"), Editors);
    auto *grid = new QGridLayout(Editors);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("助记码："), Editors), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 2);
    grid->addWidget(CheckBox2, 2, 1);
    grid->addWidget(CheckBox1, 2, 2);
    setEnterOrder({Edit1, Edit2});
    setRights(QStringLiteral("0100103"), QStringLiteral("0100104"));

    InitialsFollowName(Edit1, Edit2);
}

// Two kinds of remark are told apart by the typeflag column, 0 or 1. For -1 the SQL in Save leaves
// typeflag out.
int TFrm_AA_BaseEdit1::RemarkType() const
{
    if (DictKind == QLatin1String("付款备注"))
        return 0;
    if (DictKind == QLatin1String("付款说明"))
        return 1;
    return -1;
}

void TFrm_AA_BaseEdit1::BeforeLoad()
{
    const int limit = RemarkType() >= 0 ? 255 : 50;
    Edit1->setMaxLength(limit);
    Edit2->setMaxLength(limit);
    Label4->setText(DictLabel + QStringLiteral("："));
    setWindowTitle(DictLabel);
    EntryId = EditedRowKey(DictKeyField);
}

RecordLoad TFrm_AA_BaseEdit1::Load() const
{
    return {.from = DictTable,
            .fields = QStringLiteral("*"),
            .order = DictKeyField + QStringLiteral(" asc"),
            .condition = DictKeyField + QStringLiteral("=?1"),
            .params = {EntryId}};
}

void TFrm_AA_BaseEdit1::FillControls(int flag)
{
    // A flag of 0 means there is no loaded row to read, so the name starts as InitialName.
    Edit1->setText(flag ? FDM_Edit1.value(0, DictNameField).toString() : InitialName);
    Edit2->setText(LoadedText(flag, QStringLiteral("namecode")));
    CheckBox2->setChecked(LoadedFlag(flag, QStringLiteral("defaultflag")));
    CheckBox1->setChecked(LoadedFlag(flag, QStringLiteral("useflag")));
}

bool TFrm_AA_BaseEdit1::CheckInput()
{
    // A name of blanks would be a pick-list entry nobody can tell from an empty one.
    Edit1->setText(Edit1->text().trimmed());
    return !Edit1->text().isEmpty() || RefuseEmpty(Edit1, DictLabel);
}

RecordSave TFrm_AA_BaseEdit1::Save()
{
    // Escaped because both texts go between quotes in the SQL below. Comparisons with the loaded
    // row use the raw text of the controls instead.
    const QString name = EscapeSqlText(Edit1->text());
    const QString initials = EscapeSqlText(Edit2->text());
    const bool isDefault = CheckBox2->isChecked();
    const bool stopped = CheckBox1->isChecked();
    const int remarkType = RemarkType();
    // Begins with “ and ” because it is appended to another condition: 付款说明 gives “ and
    // typeflag=1”, a dictionary without kinds gives nothing.
    const QString kindCondition
        = remarkType >= 0 ? QStringLiteral(" and typeflag=") + QString::number(remarkType) : QString();
    // Members are copied into locals so that the returned functions capture values and do not
    // reach back into the dialog.
    const QString table = DictTable;
    const QString keyField = DictKeyField;
    const int entryId = EntryId;
    // One default per kind: the mark moves to this entry, in the save's own transaction.
    const auto clearOtherDefaults = [=](db::Connection &connection) {
        if (!isDefault)
            return;
        // The entry itself is left out by its key, since its own mark is set by the update's set
        // list.
        connection.exec(QStringLiteral("update ") + table + QStringLiteral(" set defaultflag=0 where defaultflag<>0 and ")
                        + keyField + QStringLiteral("<>?1") + kindCondition,
                        {entryId});
    };

    if (SaveMode == 2) {
        const db::MemTable loaded = FDM_Edit1;
        const auto flagOf = [&](const char *field) { return loaded.value(0, QLatin1String(field)).toInt() != 0; };
        QStringList set;
        // Only columns that differ from the loaded row enter the set list, so an untouched column
        // is not written back.
        const bool nameChanged = Edit1->text() != loaded.value(0, DictNameField).toString();
        if (nameChanged)
            set << DictNameField + QStringLiteral("='") + name + u'\'';
        if (Edit2->text() != loaded.value(0, QStringLiteral("namecode")).toString())
            set << QStringLiteral("namecode='") + initials + u'\'';
        if (isDefault != flagOf("defaultflag"))
            set << QStringLiteral("defaultflag=") + QString::number(int(isDefault));
        if (stopped != flagOf("useflag"))
            set << QStringLiteral("useflag=") + QString::number(int(stopped));
        // With no column to set there is no valid update statement, so the loaded row is handed
        // back with empty text and the database is not touched.
        if (set.isEmpty())
            return [loaded](db::MemTable &row) {
                row = loaded;
                return QString();
            };
        const QString key = keyField + u'=' + QString::number(entryId);
        // The name condition does not exclude the entry itself, so an unchanged name would match
        // its own row. In that case a condition on negative keys is passed instead.
        const QString duplicate = nameChanged ? DictNameField + QStringLiteral("='") + name + u'\'' + kindCondition
                                              : keyField + QStringLiteral("<0");
        return [=, setList = set.join(u',')](db::MemTable &row) {
            return UpdateRecord(1, &row, table, setList, key, duplicate, key, table, keyField, QStringLiteral("*"),
                                clearOtherDefaults);
        };
    }

    QString fields = DictNameField + QStringLiteral(",namecode,");
    QString values = u'\'' + name + QStringLiteral("','") + initials + QStringLiteral("',");
    // Fields and values must grow in the same order. Name A with initials a, kind 1, default and
    // not stopped gives 'A','a',1,1,0.
    if (remarkType >= 0) {
        fields += QStringLiteral("typeflag,");
        values += QString::number(remarkType) + u',';
    }
    fields += QStringLiteral("defaultflag,useflag");
    values += QString::number(int(isDefault)) + u',' + QString::number(int(stopped));
    // The kind is part of the condition, so the same name may stand under both remark kinds.
    const QString duplicate = DictNameField + QStringLiteral("='") + name + u'\'' + kindCondition;
    const QString label = DictLabel;
    // A new entry has no key yet: every other entry of the kind loses the mark.
    const auto clearAllDefaults = [=](db::Connection &connection) {
        if (isDefault)
            connection.exec(QStringLiteral("update ") + table + QStringLiteral(" set defaultflag=0 where defaultflag<>0")
                            + kindCondition);
    };
    return [=](db::MemTable &row) {
        return InsertRecord(1, &row, table, fields, values, duplicate, label, keyField, 0, 0, table, QStringLiteral("*"),
                            clearAllDefaults);
    };
}
