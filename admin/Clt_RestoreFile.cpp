/*
 * Restores data files and print styles from a backup the operator picks, then restarts the
 * program. Choosing a file runs OpenBackupFile in a job, whose entries fill the tree already
 * ticked; the restore passes the ticked ones to RestoreBackupFiles in a second job. m_entries
 * keeps the opened entries and each tree row holds its index into them, so the two must be
 * replaced together. However the dialog ends, done() empties the work folder, so the entries are
 * of use only while it is open.
 */
#include "admin/Clt_RestoreFile.h"

#include "admin/BackupFiles.h"
#include "core/common/FolderHelpers.h"
#include "core/kit/RunJob.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Shell.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The file column also carries the tick and the role data of a row, so both are read from it and
// not from the description.
enum Column { FileColumn = 0, DescriptionColumn = 1 };
enum Role { KindRole = Qt::UserRole, PathRole = Qt::UserRole + 1, EntryRole = Qt::UserRole + 2 };

// Writes the flag in config.ini that the restart depends on: 1 just before the new process starts,
// 0 when no restart takes place.
void SetMoreSoft(int value)
{
    IniFile(ConfigIniPath()).writeInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), value);
}

} // namespace

TFrm_Clt_RestoreFile::TFrm_Clt_RestoreFile(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("数据恢复"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto *header = new QLabel(QStringLiteral("  1、选择备份文件；\n  2、勾选需要恢复的数据文件和打印样式。"));
    header->setMinimumHeight(48);
    auto *headerIcon = new QLabel;
    headerIcon->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(headerIcon);
    headerRow->addWidget(header, 1);

    SpBtAdd = new QToolButton;
    SpBtAdd->setText(QStringLiteral("选择备份文件"));
    SpBtAdd->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpBtAdd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2 = new QToolButton;
    SpeedButton2->setText(QStringLiteral("删除"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(SpBtAdd);
    toolbar->addWidget(SpeedButton2);
    toolbar->addStretch();

    ListView1 = new QTreeWidget;
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("说明")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAlternatingRowColors(true);
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::AlternateBase, palette.color(QPalette::ToolTipBase));
    ListView1->setPalette(palette);
    ListView1->setToolTip(QStringLiteral("请勾选您要恢复的文件"));
    ListView1->header()->resizeSection(FileColumn, 360);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("全选"), this, [this] { TickAll(1); });
    PopupMenu1->addAction(QStringLiteral("全清"), this, [this] { TickAll(0); });
    PopupMenu1->addAction(QStringLiteral("反选"), this, [this] { TickAll(-1); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    // A tick and a move of the current row both change which rows are coloured, so each repaints
    // the whole list.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this] { PaintRows(); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] { PaintRows(); });

    BitBtn4 = new QPushButton(QStringLiteral("恢复(&O)"));
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"));
    BitBtn4->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headerRow);
    layout->addLayout(toolbar);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 420);

    connect(SpBtAdd, &QToolButton::clicked, this, &TFrm_Clt_RestoreFile::SpBtAddClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrm_Clt_RestoreFile::SpeedButton2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_Clt_RestoreFile::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_Clt_RestoreFile::SpBtAddClick()
{
    // The old list goes before the file is chosen, so cancelling the file box leaves an empty list
    // and not the earlier backup.
    m_entries.clear();
    ListView1->clear();
    // Without the default backup folder the file box gets an empty start folder.
    const QString folder = QFileInfo(DefaultBackupFolder()).isDir() ? DefaultBackupFolder() : QString();
    const QString chosen = ChooseOpenFile(this, QStringLiteral("选择备份文件"), folder,
                                          QStringLiteral("备份文件 (*.zip *.ZIP *.bak *.BAK)"));
    if (chosen.isEmpty())
        return;
    RunJob(this, {QStringLiteral("正在验证备份文件，请稍候......"), QStringLiteral("C_10500"), QStringLiteral("验证备份文件失败！")},
           [chosen] { return OpenBackupFile(chosen); },
           [this](const OpenedBackup &opened) {
               QString failure = opened.error;
               // An error from opening comes first and the list is then not filled. With neither
               // an error nor entries the list stays empty and no message appears.
               if (failure.isEmpty() && !opened.entries.isEmpty())
                   failure = FillRestoreList(opened.entries);
               if (!failure.isEmpty())
                   ShowInfoBox(failure);
           });
}

QString TFrm_Clt_RestoreFile::FillRestoreList(const QList<RestoreEntry> &entries)
{
    // Checked before anything changes: without the work folder the list and m_entries stay as they
    // are and the caller shows the returned text.
    if (!QFileInfo(BackupWorkFolder()).isDir())
        return QStringLiteral("加装备份目录失败");
    // Each setCheckState below would otherwise send itemChanged and repaint all rows; the single
    // PaintRows at the end does it once.
    const QSignalBlocker blocker(ListView1);
    ListView1->clear();
    m_entries = entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RestoreEntry &entry = entries[i];
        auto *item = new QTreeWidgetItem(ListView1, {entry.fileName, entry.description});
        // Entries of kind "0" get the drive icon, every other kind the file icon.
        item->setIcon(FileColumn, style()->standardIcon(entry.kindFlag == QLatin1String("0") ? QStyle::SP_DriveHDIcon
                                                                                          : QStyle::SP_FileIcon));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(FileColumn, Qt::Checked);
        // The index into m_entries is kept in the row because the row's position changes when
        // others are deleted. After the first of three rows is removed, the remaining two still
        // hold 1 and 2.
        item->setData(FileColumn, EntryRole, int(i));
    }
    PaintRows();
    return QString();
}

void TFrm_Clt_RestoreFile::PaintRows()
{
    // setBackground itself sends itemChanged, which is connected to this method; without the
    // blocker it would call itself again and again.
    const QSignalBlocker blocker(ListView1);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // The current row is coloured even when it is not ticked, so colour alone does not show
        // what will be restored; TickedEntries reads only the check state.
        const bool marked = item->checkState(FileColumn) == Qt::Checked || item == ListView1->currentItem();
        for (int c = 0; c < ListView1->columnCount(); ++c)
            item->setBackground(c, marked ? QBrush(QColor(Qt::cyan)) : QBrush());
    }
}

void TFrm_Clt_RestoreFile::TickAll(int how)
{
    {
        // Signals are held back only within this block, so many ticks lead to one repaint after
        // it.
        const QSignalBlocker blocker(ListView1);
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = ListView1->topLevelItem(i);
            // 1 ticks every row, 0 clears every row, and -1 turns each row's own state round.
            const bool ticked = how < 0 ? item->checkState(FileColumn) != Qt::Checked : how > 0;
            item->setCheckState(FileColumn, ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    PaintRows();
}

void TFrm_Clt_RestoreFile::SpeedButton2Click()
{
    if (!AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    // Runs from the last row to the first because taking a row moves the later ones up. Going
    // forward with rows 1 and 2 ticked, row 2 would become row 1 and be skipped. takeTopLevelItem
    // hands over ownership, hence the delete. Only the list row goes: m_entries and the files are
    // not touched.
    for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i) {
        if (ListView1->topLevelItem(i)->checkState(FileColumn) == Qt::Checked)
            delete ListView1->takeTopLevelItem(i);
    }
}

QList<RestoreEntry> TFrm_Clt_RestoreFile::TickedEntries() const
{
    QList<RestoreEntry> ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // The entry is found through the stored index, never through i, which no longer matches
        // m_entries once rows have been deleted.
        if (item->checkState(FileColumn) == Qt::Checked)
            ticked << m_entries.at(item->data(FileColumn, EntryRole).toInt());
    }
    return ticked;
}

void TFrm_Clt_RestoreFile::BitBtn4Click()
{
    // An empty list and a list without ticks get different messages, since the first needs a file
    // and the second only a tick.
    if (ListView1->topLevelItemCount() == 0) {
        ShowInfoBox(QStringLiteral("请先选择备份文件！"));
        return;
    }
    const QList<RestoreEntry> ticked = TickedEntries();
    if (ticked.isEmpty()) {
        ShowInfoBox(QStringLiteral("请勾选您需要恢复的备份文件！"));
        return;
    }
    if (!AskOkCancel(QStringLiteral("只能用于同一个版本的数据恢复，不同版本的数据不能恢复\n\n★★特别提醒：该功能不可用于数据升级★★\n\n"
                                    "数据更新将会覆盖现有所有数据，确定继续吗？")))
        return;
    // The job works on its own copy of the ticked entries, so it reads neither the tree nor
    // m_entries.
    RunJob(this, {QStringLiteral("正在恢复备份文件，请稍候......"), QStringLiteral("C_10501"), QStringLiteral("恢复备份文件失败！")},
           [ticked] { return RestoreBackupFiles(ticked); },
           [this](const RestoreResult &result) {
               if (!result.restart) {
                   // Nothing restarts: the next start must not slip past the single-instance guard.
                   if (IniFile(ConfigIniPath()).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0) != 0)
                       SetMoreSoft(0);
                   // The dialog stays open with its list and work folder intact, so the operator
                   // can change the ticks and try again.
                   ShowInfoBox(result.notice);
                   return;
               }
               // A notice can also come with a restart and then replaces the standard success
               // text. The box is shown first because the next call ends the program.
               ShowInfoBox(result.notice.isEmpty() ? QStringLiteral("恢复成功！系统将重启！") : result.notice);
               RestartAfterRestore();
           });
}

void TFrm_Clt_RestoreFile::RestartAfterRestore()
{
    // done(), not close(): the job that calls this still counts as running, and a window at work
    // refuses close requests.
    accept();
    // The flag must be in the file before the new process starts, since that process may read it
    // while this one is still ending. If the start fails it is set back to 0, so a later start by
    // hand does not find it.
    SetMoreSoft(1);
    if (!StartDetachedProgram(QCoreApplication::applicationFilePath(), {}))
        SetMoreSoft(0);
    // Ends the program at once: no exit question and no exit backup of the data just restored over.
    QCoreApplication::exit(0);
}

void TFrm_Clt_RestoreFile::done(int result)
{
    // accept() and reject() both pass through done(), as does closing the window by its title bar,
    // so emptying the folder here covers the exit button and the restart alike.
    EmptyFolder(BackupWorkFolder());
    QDialog::done(result);
}
