#pragma once

#include "core/kit/ListDialog.h"

#include <QString>

class QPushButton;

// "打印配置": the print styles of one slip kind at a time, each a pr_printcfg row with its template
// file in Print. From here the operator creates styles (from the kind's default template or an
// imported file), changes their details, previews, exports, puts back the default template and
// deletes styles with their files.
//
// A list dialog of the kit with fixed columns, every row at once, no search and no grid menu; its
// tree holds the two slip kinds and its commands stand as a column at the right. The delete is the
// kit's, removing each style together with its file; the file commands are short and run on the GUI
// thread.
class TFrm_PR_PrintCfgList : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_PR_PrintCfgList(QWidget *owner = nullptr);

    int StyleKind = 0;
    // The condition of the last list load.
    QString StyleWhere;

    QPushButton *BitBtn1;   // 编辑样式
    QPushButton *BitBtn2;   // 新增样式
    QPushButton *BitBtn8;   // 修改抬头
    QPushButton *BitBtn10;  // 导入样式
    QPushButton *BitBtn4;   // 导出样式
    QPushButton *BitBtn9;   // 恢复默认样式
    QPushButton *BitBtn7;   // 删除样式
    QPushButton *BitBtn5;   // 预览样式
    QPushButton *BitBtn3;   // 退出(&C)

    // The kind picked in the tree: 0 with lines, 1 without.
    void TreeView1Click(int kind);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void ImportPrintStyle();
    void BitBtn4Click();
    void BitBtn9Click();
    void BitBtn7Click();
    void BitBtn5Click();

protected:
    ListQuery Query() const override;
    QString ListCondition() const override { return StyleWhere; }
    bool MayDelete() override;

private:
    // The grid's current row, -1 when the list is empty.
    int CurrentStyleRow() const;
    QString CurrentStyleText(const char *field) const;
    void OpenEditor(int editMode, const QString &importFile, const QString &styleName);
};

// Makes the catalog known to the main window's ribbon and the welcome page as "TFrm_PR_PrintCfgList".
void RegisterPrintCfgList();
