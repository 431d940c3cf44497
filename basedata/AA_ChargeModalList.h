#pragma once

#include "core/kit/ListDialog.h"

class ActivityIndicator;
class QLabel;
class QTabWidget;
class QPushButton;

// "付款模板": the template names in use (kept in the system dictionary) as a tree at the left, the
// stored lines of the chosen template at the right; "编辑模板明细" opens the line editor of the
// chosen template and shows the stored lines again after it saved.
class TFrm_AA_ChargeModalList : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_AA_ChargeModalList(QWidget *owner = nullptr);

    QTabWidget *PageControl1;
    // One top-level node per template name: its text the name, Qt::UserRole its chargemodalid.
    QTreeWidget *TemplateTree;
    ActivityIndicator *AID_Tree;
    QLabel *Label1;
    QPushButton *SpBtEditLines;  // "编辑模板明细"
    QPushButton *SpBtClose;      // "退出"

    // Loads the names and fills the tree; its first node becomes the chosen template.
    void LoadTemplateNames();
    void EditTemplateLines();

protected:
    ListQuery Query() const override;
    QString ListCondition() const override;
    GridBuildOptions ColumnOptions() const override;
    bool MayExport() override;

private:
    void FillTemplateTree(const db::MemTable &names);
};
