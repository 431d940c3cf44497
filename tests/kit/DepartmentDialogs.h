/*
 * Describes the table aa_department to the kit twice, once as a list and once as an editor. The
 * list hands its query and search condition to whichever host it is built on. The editor describes
 * how a record is read, moves it into its two boxes, checks the name and turns the boxes into an
 * insert or an update. EditFlag 1 with DepartmentId set means an edit; otherwise Save builds a new
 * record.
 */
#pragma once

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/ListDialog.h"
#include "core/kit/ListWindow.h"
#include "core/kit/RecordDialog.h"
#include "platform/ui/MessageBoxes.h"

#include <QFormLayout>
#include <QLineEdit>

// A department list and editor as the base-data windows write them on the kit.

// The department list on either host: ListWindow (MDI child) or ListDialog (modal).
template <class Host>
class DepartmentListOn : public Host
{
public:
    explicit DepartmentListOn(const QString &gridName)
        : Host(QStringLiteral("部门目录"), gridName, {QStringLiteral("按部门名称查询"), QStringLiteral("显示全部")})
    {
    }

protected:
    // The alias a given in from is what fields and the search condition refer to, so the three
    // must change together. The delete table is named without an alias.
    ListQuery Query() const override
    {
        return {.from = QStringLiteral("aa_department a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("departmentid asc"),
                .keyField = QStringLiteral("departmentid"),
                .deleteTable = QStringLiteral("aa_department"),
                .deleteKey = QStringLiteral("departmentid")};
    }
    // The choice is an index into the captions passed by the constructor: 0 searches by name, and
    // 1, show all, yields no condition.
    std::optional<QString> SearchCondition(int choice) const override
    {
        if (choice != 0)
            return std::nullopt;
        return ContainsSearchText(QStringLiteral("a.name"));
    }
};

using DepartmentListDialog = DepartmentListOn<ListDialog>;

class DepartmentEditor : public RecordDialog
{
    Q_OBJECT
public:
    explicit DepartmentEditor(QWidget *owner = nullptr)
        : RecordDialog(QStringLiteral("部门资料"), owner)
    {
        // Both boxes are children of Editors, which deletes them.
        Edit1 = new QLineEdit(Editors);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit2 = new QLineEdit(Editors);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        auto *form = new QFormLayout(Editors);
        form->addRow(QStringLiteral("部门名称："), Edit1);
        form->addRow(QStringLiteral("备注："), Edit2);
        setEnterOrder({Edit1, Edit2});
        setRights(QStringLiteral("0100203"), QStringLiteral("0100204"));
    }

    // Key of the record to edit. It has to be set before the editor is shown, since Load binds it
    // as ?1, and Save builds the update's key condition from it.
    int DepartmentId = 0;
    QLineEdit *Edit1;
    QLineEdit *Edit2;

protected:
    RecordLoad Load() const override
    {
        return {.from = QStringLiteral("aa_department a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("departmentid asc"),
                .condition = QStringLiteral("departmentid=?1"),
                .params = {DepartmentId}};
    }
    // A flag of 0 is a new record: the proposed name and an empty remark. Otherwise the values
    // come from row 0 of the loaded table.
    void FillControls(int flag) override
    {
        Edit1->setText(flag ? FDM_Edit1.value(0, QStringLiteral("name")).toString() : InitialName);
        Edit2->setText(flag ? FDM_Edit1.value(0, QStringLiteral("remark")).toString() : QString());
    }
    // A name made of blanks alone counts as empty.
    bool CheckInput() override
    {
        if (!Edit1->text().trimmed().isEmpty())
            return true;
        ShowInfoBox(QStringLiteral("部门名称不能为空，请重新输入！"));
        return false;
    }
    // The boxes are read and escaped here, and the returned function holds copies of the texts, so
    // it touches no widget when it runs. Escaping is needed because the texts are placed between
    // single quotes in the SQL.
    RecordSave Save() override
    {
        const QString name = EscapeSqlText(Edit1->text());
        const QString remark = EscapeSqlText(Edit2->text());
        const QString from = QStringLiteral("aa_department a");
        if (EditFlag == 1) {
            const QString key = QStringLiteral("departmentid=") + QString::number(DepartmentId);
            // Both texts go into one arg call, which replaces the markers in a single pass. With
            // two chained calls, a name such as "A%2" would have its own %2 replaced by the
            // remark.
            const QString set = QStringLiteral("name='%1',remark='%2'").arg(name, remark);
            return [=](db::MemTable &row) {
                return UpdateRecord(1, &row, QStringLiteral("aa_department"), set, key, QStringLiteral("departmentid<0"),
                                    key, from, QStringLiteral("departmentid"), QStringLiteral("a.*"));
            };
        }
        // The order must match the column list name,remark,useflag below; a new department starts
        // with useflag 0.
        const QString values = QStringLiteral("'%1','%2',0").arg(name, remark);
        return [=](db::MemTable &row) {
            return InsertRecord(1, &row, QStringLiteral("aa_department"), QStringLiteral("name,remark,useflag"), values,
                                QStringLiteral("name='") + name + u'\'', QStringLiteral("部门名称"),
                                QStringLiteral("departmentid"), 0, 0, from, QStringLiteral("a.*"));
        };
    }
};
