#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// "分类资料": adds a category beside or below another one, or renames and recodes one, for either
// category tree. Opened by the category tree window, which fills the members (and, for a change,
// the two boxes) before showing it and reloads its tree when SavedFlag is set. It saves on the
// GUI thread without a wait window, keeps the code box after an add, and asks before throwing away
// unsaved changes.
class TFrm_Clt_TreeEdit1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_TreeEdit1(QWidget *owner = nullptr);

    // 0 add beside the selected category, 1 add below it, 2 change category CategoryId.
    int CategoryEditMode = 0;
    int ParentId = -1;
    int CategoryId = 0;
    QString TypeTable;
    QString TypeKeyField;
    int SavedFlag = 0;
    int CancelFlag = 0;
    QString LoadedName;
    QString LoadedCode;

    QLineEdit *Edit1;  // 名称
    QLineEdit *Edit2;  // 编号
    QPushButton *BitBtn1;  // "保存新增(&S)"
    QPushButton *BitBtn2;  // "保存退出(&A)"
    QPushButton *BitBtn3;  // "取消退出(&C)"

    // Saves what the boxes hold; true when saved or nothing needed saving.
    bool SaveCategoryInput();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // Whether the dialog may close now; asks about unsaved changes.
    bool CanCloseCategoryEditor();
};
