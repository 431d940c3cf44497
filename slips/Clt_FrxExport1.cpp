/*
 * Collects a print style, a file type and a folder for an export, and writes no file itself. The
 * first show loads the styles through RunJob and then fills in the default folder; the folder
 * button replaces that path after checking it. Accept copies the boxes into the public result
 * fields, and ExportConfirmed is set nowhere else, so leaving by 退出 or the close box confirms
 * nothing.
 */
#include "slips/Clt_FrxExport1.h"
#include "slips/PrintBill.h"

#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/MemTable.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString EmptyFolderText = QStringLiteral("导出路径不能为空，请重新选择！");
// Compared before the closing "/" is added: a path of exactly 500 characters passes and is stored
// with 501.
constexpr int MaxFolderLength = 500;

// Enter moves from one box to the next instead of accepting the dialog.
void EnterMovesTo(QWidget *from, QWidget *to)
{
    auto *action = new QAction(from);
    action->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The shortcut works only while the box itself has the focus, so several boxes of one window
    // can each have their own Enter action without a conflict.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, to, [to] { to->setFocus(); });
    from->addAction(action);
}

} // namespace

TFrm_Clt_FrxExport1::TFrm_Clt_FrxExport1(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFrm_Clt_FrxExport1"));
    setWindowTitle(QStringLiteral("导出打印图片"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    BoxPrintStyle = new QComboBox(this);
    BoxPrintStyle->setObjectName(QStringLiteral("BoxPrintStyle"));
    BoxPrintStyle->setMaxVisibleItems(50);
    BoxExportStyle = new QComboBox(this);
    BoxExportStyle->setObjectName(QStringLiteral("BoxExportStyle"));
    BoxExportStyle->setMaxVisibleItems(50);
    // The order is part of the result: Accept stores the index as ExportTypeIndex, so "PNG" is 2.
    // A type put in the middle would shift those after it away from report::ExportFormat.
    BoxExportStyle->addItems({QStringLiteral("JPG"), QStringLiteral("PDF"), QStringLiteral("PNG"), QStringLiteral("BMP"),
                              QStringLiteral("GIF"), QStringLiteral("TIF"), QStringLiteral("XLS"), QStringLiteral("XLSX")});
    Edit_OldPath = new QLineEdit(this);
    Edit_OldPath->setObjectName(QStringLiteral("Edit_OldPath"));
    // The path changes only through the default and the folder button, and both end it with "/".
    Edit_OldPath->setReadOnly(true);
    Edit_OldPath->setToolTip(QStringLiteral("*导出存放打印图片的路径"));
    Edit_OldPath->setMinimumWidth(320);
    QAction *browse = Edit_OldPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, &TFrm_Clt_FrxExport1::ChooseExportFolder);

    BitBtn2 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default at first; switched off here so that Enter in a
    // box does not press one.
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_FrxExport1::Accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    EnterMovesTo(BoxPrintStyle, BoxExportStyle);
    EnterMovesTo(BoxExportStyle, Edit_OldPath);
    EnterMovesTo(Edit_OldPath, BitBtn2);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印样式："), BoxPrintStyle);
    form->addRow(QStringLiteral("导出类型："), BoxExportStyle);
    form->addRow(QStringLiteral("导出路径："), Edit_OldPath);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFrm_Clt_FrxExport1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    // Set before the job starts, so a second show while the styles still load does not start
    // another load.
    m_loaded = true;
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_21071")},
        [kind = SlipKind] { return LoadPrintStyles(kind); },
        [this](const db::MemTable &styles) {
            FillStyleBox(BoxPrintStyle, styles);
            BoxExportStyle->setCurrentIndex(0);
            Edit_OldPath->setText(QDir(AppPath).filePath(QStringLiteral("导出打印图片")) + u'/');
            Edit_OldPath->setFocus();
            // Moves the cursor to the end without selecting, so the tail of a long path is in
            // view.
            Edit_OldPath->end(false);
        });
}

void TFrm_Clt_FrxExport1::ChooseExportFolder()
{
    const QString folder = ChooseFolder(this, QStringLiteral("请选择导出路径："), Edit_OldPath->text());
    // An empty or overlong choice leaves the earlier path in the box.
    if (folder.isEmpty()) {
        ShowInfoBox(EmptyFolderText);
        return;
    }
    if (folder.size() > MaxFolderLength) {
        ShowInfoBox(QStringLiteral("导出路径太长，请重新选择！"));
        return;
    }
    // "D:/out" becomes "D:/out/", while a drive root such as "D:/" already ends that way and stays
    // as it is.
    Edit_OldPath->setText(folder.endsWith(u'/') ? folder : folder + u'/');
    Edit_OldPath->setFocus();
    Edit_OldPath->end(false);
}

void TFrm_Clt_FrxExport1::Accept()
{
    if (Edit_OldPath->text().isEmpty()) {
        ShowInfoBox(EmptyFolderText);
        Edit_OldPath->setFocus();
        return;
    }
    // With no style to choose from, the dialog still closes as accepted but ExportConfirmed stays
    // as it was. A caller must therefore test ExportConfirmed, not the result of exec().
    if (BoxPrintStyle->count() > 0 && BoxExportStyle->count() > 0) {
        ExportStyleId = BoxPrintStyle->currentData().toInt();
        ExportTypeIndex = BoxExportStyle->currentIndex();
        ExportFolder = Edit_OldPath->text();
        ExportConfirmed = true;
    }
    accept();
}
