#pragma once

#include "core/kit/ListDialog.h"

// "系统字典": the five pick lists of the slips and templates (units, template names, payment ways,
// header and line remarks) in a tree at the left, the entries of the chosen kind at the right,
// stopped ones included. The main window reloads the slip defaults once it closes.
class TFrm_AA_BaseList : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_AA_BaseList(QWidget *owner = nullptr);

    QString DictTable;
    QString DictNameField = QStringLiteral("name");
    QString DictKeyField;
    QString DictLabel;
    QString DictKind;
    QString DictCondition;

    // The chosen kind's table, fields and caption, set from the picked entry of the tree.
    void TreeView1Click();

protected:
    ListQuery Query() const override;
    QString ListCondition() const override;

private:
    void OpenEditor(int editFlag);
};
