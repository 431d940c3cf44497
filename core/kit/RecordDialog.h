#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QString>

#include <functional>

class QPushButton;
class QVBoxLayout;

// The base of the record editors: a modal dialog that loads one row into FDM_Edit1 (with the
// label captions of its layout), shows it in the derived window's editors, moves the focus to the
// next editor on Enter, and saves through a job: "保存新增(&S)" saves and clears the dialog for the
// next new record, "保存退出(&A)" saves and closes, "取消退出(&C)" and Esc close without saving.
// An edit whose row cannot be read, or no longer exists, says so and cannot save.
//
// The opener's handover, set before showing (the lookups' "新增" set them as properties):
// EditFlag, InitialName (put into the first editor of a new record), DefaultTypeId/DefaultTypeName
// or DefaultDepartmentName (the preset category or department), CallerView (a grid::DataGrid whose
// table receives each saved row: appended by every insert, "保存新增" of an edit included, written
// over its current row by an edit's "保存退出", field by field by name, fields it lacks skipped). SavedFlag tells the opener afterwards
// whether the dialog saved at least once. The save buttons follow the operator's rights: "保存新增"
// 新增, "保存退出" 修改, whatever the mode.
//
// A derived editor builds its editors into Editors, lists them in setEnterOrder, and writes:
//   TFrm_Clt_DepartmentEdit1(QWidget *owner) : RecordDialog("部门资料", owner)
//   { setRights("0100203", "0100204"); ... setEnterOrder({Edit1, Memo1}); }
//   RecordLoad Load() const override         { return {.from = "aa_department a", .fields = "a.*",
//                                                        .order = "departmentid asc",
//                                                        .condition = "departmentid=?1", .params = {Id}}; }
//   void FillControls(int flag) override      { Edit1->setText(flag ? text of FDM_Edit1 : InitialName); }
//   bool CheckInput() override                { ... ShowInfoBox(...); return false; ... }
//   RecordSave Save() override                { values read here; return [=](db::MemTable &row)
//                                                 { return InsertRecord(1, &row, ...); }; }
// and registers itself: RegisterFormFactory("TFrm_Clt_DepartmentEdit1", [](QWidget *o) { return new ...(o); });
struct RecordLoad {
    QString from{};
    QString fields{};
    QString order{};
    QString condition{};
    // The form whose label layout relabels the dialog; empty: the captions stay.
    QString labelForm{};
    // The values bound to condition's ?1, ?2 ...
    QVariantList params{};
};

// A save as the worker runs it: it writes the record and fills row with the stored row; the empty
// text on success, else the message to show.
using RecordSave = std::function<QString(db::MemTable &row)>;

class RecordDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int EditFlag MEMBER EditFlag)
    Q_PROPERTY(QString InitialName MEMBER InitialName)
    Q_PROPERTY(QObject *CallerView READ callerView WRITE setCallerView)
    Q_PROPERTY(int DefaultTypeId MEMBER DefaultTypeId)
    Q_PROPERTY(QString DefaultTypeName MEMBER DefaultTypeName)
    Q_PROPERTY(QString DefaultDepartmentName MEMBER DefaultDepartmentName)
    Q_PROPERTY(bool SavedFlag MEMBER SavedFlag)
public:
    explicit RecordDialog(const QString &caption, QWidget *owner = nullptr);

    // 0 the dialog creates a record, 1 it edits the loaded one. Set before showing; a "保存新增"
    // turns it to 0, since the dialog then holds a new record.
    int EditFlag = 0;
    // 0 save and start the next new record, 1 save a new record and close, 2 save the edited
    // record and close.
    int SaveMode = 0;
    // The proposed name of a new record (the lookup's search text).
    QString InitialName;
    // The preset category (0 and the empty name for none) or department of a new record.
    int DefaultTypeId = 0;
    QString DefaultTypeName;
    QString DefaultDepartmentName;
    // The grid whose table receives the saved rows; nullptr: none.
    QPointer<QObject> CallerView;
    QObject *callerView() const { return CallerView; }
    void setCallerView(QObject *view) { CallerView = view; }
    // The record an edit is opened for: keyField of the caller's current row when EditFlag is 1;
    // 0 for a new record or without a caller row.
    int EditedRowKey(const QString &keyField) const;
    // True once the dialog saved.
    bool SavedFlag = false;
    // Asks before Esc, "取消退出" or the close button throw typed changes away.
    bool AskBeforeDiscard = false;

    // The loaded row, after a save the stored row.
    db::MemTable FDM_Edit1;

    QWidget *Editors;
    QVBoxLayout *ButtonColumn;
    QPushButton *BitBtn1;  // "保存新增(&S)"
    QPushButton *BitBtn2;  // "保存退出(&A)"
    QPushButton *BitBtn3;  // "取消退出(&C)"

    // Enter in one of these editors moves to the next, in the last one to the first save button
    // that is enabled and shown; the first editor takes the focus after a load or a reset.
    void setEnterOrder(const QList<QWidget *> &editors);

    // The rights of a new record's and an edit's save ("新增" and "修改" of the module).
    void setRights(const QString &addRight, const QString &editRight);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    // Runs when the dialog shows, before its load starts: the handover is set by now.
    virtual void BeforeLoad() {}
    virtual RecordLoad Load() const = 0;
    // flag 0: the editors blank for a new record; 1: from FDM_Edit1.
    virtual void FillControls(int flag) = 0;
    // Shows what is missing and focuses its editor; false stops the save.
    virtual bool CheckInput() { return true; }
    // CheckInput's refusal of an empty box: says caption must be filled ("名称不能为空，请重新输入！"),
    // moves the focus to box and returns false.
    static bool RefuseEmpty(QWidget *box, const QString &caption);
    virtual RecordSave Save() = 0;
    // field of the loaded record as text; empty for a new record (flag 0).
    QString LoadedText(int flag, const QString &field) const;
    // Whether field of the loaded record is set (not 0); false for a new record (flag 0).
    bool LoadedFlag(int flag, const QString &field) const;
    // After a successful save, with the stored row in FDM_Edit1, once it reached CallerView.
    virtual void SavedRow() {}
    // Fields of the saved row that never reach CallerView's table (pictures, file names).
    virtual QStringList FieldsNotHandedBack() const { return {}; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc, "取消退出" and the close button all come here.
    void reject() override;

private:
    // CallerView's table; nullptr without one.
    db::MemTable *CallerTable() const;
    void StartLoad();
    // Shows why the record cannot be edited and locks the save buttons.
    void RefuseEdit(const QString &message);
    void ApplySaveRights();
    void HandBackSavedRow(bool appended);
    void StartSave();
    void FocusFirstEditor();
    // Enter in the last box of the Enter order.
    void FocusFirstSaveButton(QWidget *from);
    // The values of the editors, to see whether the operator changed any since the last fill.
    QStringList EditorValues() const;
    void RememberFilledValues();

    QList<QWidget *> m_enterOrder;
    QStringList m_filledValues;
    QString m_addRight;
    QString m_editRight;
    bool m_refused = false;
};
