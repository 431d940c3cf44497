#pragma once

#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
namespace grid {
class DataGrid;
}

// "打印配置": the print styles of one slip kind at a time, each a pr_printcfg row with its template
// file in Print. From here the operator creates styles (from the kind's default template or an
// imported file), changes their details, previews, exports, puts back the default template and
// deletes styles with their files.
//
// A modal dialog opened from the main window, so it is no list window of the kit: it has neither
// paging nor search, and its grid shows a fixed set of columns. Its load and delete run as jobs of
// the kit; the file commands are short and run on the GUI thread.
class TFrm_PR_PrintCfgList : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_PR_PrintCfgList(QWidget *owner = nullptr);

    int StyleKind = 0;
    // The condition of the last list load.
    QString StyleWhere;

    db::MemTable FDM_Master1;

    QTreeWidget *TreeView1;
    grid::DataGrid *cxGrid1;
    QPushButton *BitBtn1;   // 编辑样式
    QPushButton *BitBtn2;   // 新增样式
    QPushButton *BitBtn8;   // 修改抬头
    QPushButton *BitBtn10;  // 导入样式
    QPushButton *BitBtn4;   // 导出样式
    QPushButton *BitBtn9;   // 恢复默认样式
    QPushButton *BitBtn7;   // 删除样式
    QPushButton *BitBtn5;   // 预览样式
    QPushButton *BitBtn3;   // 退出(&C)

    void LoadStyleList();
    void TreeView1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void ImportPrintStyle();
    void BitBtn4Click();
    void BitBtn9Click();
    void BitBtn7Click();
    void BitBtn5Click();

private:
    void FormShow();
    // A switch of the kind while the previous kind's list still loads: only the newest list counts.
    JobSequence m_loads;
    // The grid's current row, -1 when the list is empty.
    int CurrentStyleRow() const;
    QString CurrentStyleText(const char *field) const;
    void OpenEditor(int editMode, const QString &importFile, const QString &styleName);
};

// Makes the catalog known to the main window's ribbon and the welcome page as "TFrm_PR_PrintCfgList".
void RegisterPrintCfgList();
