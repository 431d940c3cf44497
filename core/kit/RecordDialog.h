#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;
class QVBoxLayout;

// The base of the record editors: a modal dialog that loads one row into FDM_Edit1 (with the
// label captions of its layout), shows it in the derived window's editors, moves the focus to the
// next editor on Enter, and saves through a job: "保存新增(&S)" saves and clears the dialog for the
// next new record, "保存退出(&A)" saves and closes, "取消退出(&C)" and Esc close without saving.
//
// A derived editor builds its editors into Editors, lists them in setEnterOrder, and writes:
//   RecordLoad Load() const override         { return {"aa_department a", "a.*", "departmentid asc",
//                                                        "departmentid=" + QString::number(Id)}; }
//   void FillControls(int flag) override      { Edit1->setText(flag ? text of FDM_Edit1 : ""); }
//   bool CheckInput() override                { ... ShowInfoBox(...); return false; ... }
//   RecordSave Save() override                { values read here; return [=](db::MemTable &row)
//                                                 { return InsertRecord(1, &row, ...); }; }
//   void SavedRow() override                  { copy FDM_Edit1 into the caller's grid }
struct RecordLoad {
    QString from{};
    QString fields{};
    QString order{};
    QString condition{};
    // The form whose label layout relabels the dialog; empty: the captions stay.
    QString labelForm{};
};

// A save as the worker runs it: it writes the record and fills row with the stored row; the empty
// text on success, else the message to show.
using RecordSave = std::function<QString(db::MemTable &row)>;

class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecordDialog(const QString &caption, QWidget *owner = nullptr);

    // 0 the dialog creates a record, 1 it edits the loaded one. Set before showing; a "保存新增"
    // turns it to 0, since the dialog then holds a new record.
    int EditFlag = 0;
    // 0 save and start the next new record, 1 save a new record and close, 2 save the edited
    // record and close.
    int SaveMode = 0;
    // Asks before Esc, "取消退出" or the close button throw typed changes away.
    bool AskBeforeDiscard = false;

    // The loaded row, after a save the stored row.
    db::MemTable FDM_Edit1;

    QWidget *Editors;
    QVBoxLayout *ButtonColumn;
    QPushButton *BitBtn1;  // "保存新增(&S)"
    QPushButton *BitBtn2;  // "保存退出(&A)"
    QPushButton *BitBtn3;  // "取消退出(&C)"

    // Enter in one of these editors moves to the next; the first takes the focus after a load or
    // a reset.
    void setEnterOrder(const QList<QWidget *> &editors);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    virtual RecordLoad Load() const = 0;
    // flag 0: the editors blank for a new record; 1: from FDM_Edit1.
    virtual void FillControls(int flag) = 0;
    // Shows what is missing and focuses its editor; false stops the save.
    virtual bool CheckInput() { return true; }
    virtual RecordSave Save() = 0;
    // After a successful save, with the stored row in FDM_Edit1 (for the caller's grid).
    virtual void SavedRow() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc, "取消退出" and the close button all come here.
    void reject() override;

private:
    void StartLoad();
    void StartSave();
    void FocusFirstEditor();
    // The values of the editors, to see whether the operator changed any since the last fill.
    QStringList EditorValues() const;
    void RememberFilledValues();

    QList<QWidget *> m_enterOrder;
    QStringList m_filledValues;
};
