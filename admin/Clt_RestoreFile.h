#pragma once

#include "admin/RestoreBackup.h"

#include <QDialog>
#include <QList>

class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

// "数据恢复": the operator chooses a backup archive or a bare data copy, ticks the data files and
// print templates found in it and, after the warning, puts them back; the program then restarts.
class TFrm_Clt_RestoreFile : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_RestoreFile(QWidget *owner = nullptr);

    QToolButton *SpBtAdd;       // "选择备份文件"
    QToolButton *SpeedButton2;  // "删除"
    QTreeWidget *ListView1;
    QMenu *PopupMenu1;          // "全选", "全清", "反选"
    QPushButton *BitBtn4;       // "恢复(&O)"
    QPushButton *BitBtn1;       // "退出(&C)"

    void SpBtAddClick();
    void SpeedButton2Click();
    void BitBtn4Click();
    // "全选" (1), "全清" (0), "反选" (-1).
    void TickAll(int how);

    // The ticked rows as restore entries, in list order.
    QList<RestoreEntry> TickedEntries() const;

protected:
    void done(int result) override;

private:
    QString FillRestoreList(const QList<RestoreEntry> &entries);
    void RestartAfterRestore();
    void PaintRows();

    QList<RestoreEntry> m_entries;
};
