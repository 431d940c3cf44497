/*
 * Shows the backup settings for editing, tests the mail and FTP data, and saves the result. The
 * constructor builds the controls, FormShow fills them from config.ini, and TypedValues gathers
 * them back into a BackupSettings value. Saving and testing follow the same path: normalise the
 * number boxes, check the required ones, take a copy of the values on the GUI thread and hand it
 * to RunJob, whose closing callback reports to the user. A save that fails leaves the dialog open
 * with what was typed.
 */
#include "admin/Clt_BakCfg.h"

#include "admin/BackupConfig.h"
#include "admin/BackupDelivery.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *Caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QCheckBox *BoldCheck(const QString &text)
{
    auto *box = new QCheckBox(text);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    return box;
}

} // namespace

TFrm_Clt_BakCfg::TFrm_Clt_BakCfg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("备份配置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    // The controls are created without a parent; Qt gives them one when their layouts are attached
    // to the dialog.
    CheckBox0 = new QCheckBox(QStringLiteral("退出备份"));
    CheckBox1 = new QCheckBox(QStringLiteral("软件定时备份"));
    // Cannot be clicked, but it is still loaded by FormShow and written by a save, so a stored
    // B_flag1 stays on or off as it was. The same holds for the hidden CheckBox2.
    CheckBox1->setEnabled(false);
    CheckBox2 = new QCheckBox(QStringLiteral("数据库定时备份"));
    CheckBox2->setVisible(false);
    CheckBox5 = new QCheckBox(QStringLiteral("含打印样式"));
    Edit12 = new QLineEdit;
    DateTimePicker1 = new QDateTimeEdit;
    // Only the time is shown, yet the control holds a full date and time, and TypedValues stores
    // both in B_cfgdate.
    DateTimePicker1->setDisplayFormat(TimeFormat);
    DateTimePicker1->setToolTip(QStringLiteral("*每天什么时间数据自动备份到服务器电脑上"));
    Edit_OldPath = new QLineEdit;
    Edit_OldPath->setReadOnly(true);
    Edit_OldPath->setToolTip(QStringLiteral("*本机电脑路径"));
    Edit_OldPath->setPlaceholderText(QStringLiteral("*本机电脑路径"));
    Edit_OldPathButton = new QToolButton;
    Edit_OldPathButton->setText(QStringLiteral("..."));
    Edit6 = new QLineEdit;
    CheckBox3 = BoldCheck(QStringLiteral("备份后发到邮箱"));
    BitBtn3 = new QPushButton(QStringLiteral("验证发件邮箱"));
    Edit1 = new QLineEdit;
    Edit7 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4 = new QLineEdit;
    CheckBox4 = BoldCheck(QStringLiteral("备份后发到ftp服务器"));
    BitBtn4 = new QPushButton(QStringLiteral("验证ftp服务器"));
    Edit5 = new QLineEdit;
    Edit8 = new QLineEdit;
    Edit9 = new QLineEdit;
    Edit10 = new QLineEdit;
    Edit10->setEchoMode(QLineEdit::Password);
    Edit11 = new QLineEdit;
    Edit11->setPlaceholderText(QStringLiteral("完整的ftp目录"));
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"));
    LB_Maker = new QLabel(AppTitle);
    LB_Maker->setCursor(Qt::PointingHandCursor);
    LB_Site = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(MakerSiteUrl.toHtmlEscaped()));
    auto *help = new QLabel(QStringLiteral("<a href=\"help\">？</a>"));
    help->setToolTip(QStringLiteral("点击查看如何获取QQ邮箱SMTP授权码"));

    auto *header = new QLabel(QStringLiteral("    请您输入正确的备份配置......"));
    header->setMinimumHeight(40);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);

    auto *grid = new QGridLayout;
    int row = 0;
    // Packs widgets into one row without margins. The stretch pushes them to the left; rows with a
    // wide text box pass false so that the box can fill the space.
    auto line = [](std::initializer_list<QWidget *> widgets, bool stretch = true) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : widgets)
            box->addWidget(w);
        if (stretch)
            box->addStretch();
        return box;
    };
    grid->addWidget(Caption(QStringLiteral("备份方式：")), row, 0);
    grid->addLayout(line({CheckBox0, CheckBox1, CheckBox2, CheckBox5}), row++, 1);
    Edit12->setMaximumWidth(40);
    auto *timeRow = new QWidget;
    timeRow->setLayout(line({new QLabel(QStringLiteral("每")), Edit12, new QLabel(QStringLiteral("天的")), DateTimePicker1,
                             new QLabel(QStringLiteral("进行备份"))}));
    // Disabling the row widget disables the interval and time boxes inside it; their loaded values
    // still take part in a save.
    timeRow->setEnabled(false);
    grid->addWidget(Caption(QStringLiteral("备份时间：")), row, 0);
    grid->addWidget(timeRow, row++, 1);
    grid->addWidget(Caption(QStringLiteral("本地备份路径：")), row, 0);
    grid->addLayout(line({Edit_OldPath, Edit_OldPathButton}, false), row++, 1);
    Edit6->setMaximumWidth(60);
    grid->addWidget(Caption(QStringLiteral("保留最近：")), row, 0);
    grid->addLayout(line({Edit6, new QLabel(QStringLiteral("天备份数据"))}), row++, 1);
    grid->addLayout(line({CheckBox3, BitBtn3}), row++, 0, 1, 2);
    Edit7->setMaximumWidth(60);
    grid->addWidget(Caption(QStringLiteral("邮件服务器：")), row, 0);
    grid->addLayout(line({Edit1, new QLabel(QStringLiteral("端口号：")), Edit7}, false), row++, 1);
    grid->addWidget(Caption(QStringLiteral("发件邮箱：")), row, 0);
    grid->addWidget(Edit2, row++, 1);
    grid->addWidget(Caption(QStringLiteral("授权码/密码：")), row, 0);
    grid->addLayout(line({Edit3, help}, false), row++, 1);
    grid->addWidget(Caption(QStringLiteral("收件邮箱：")), row, 0);
    grid->addWidget(Edit4, row++, 1);
    grid->addLayout(line({CheckBox4, BitBtn4}), row++, 0, 1, 2);
    Edit8->setMaximumWidth(60);
    grid->addWidget(Caption(QStringLiteral("ftp服务器：")), row, 0);
    grid->addLayout(line({Edit5, new QLabel(QStringLiteral("端口号：")), Edit8}, false), row++, 1);
    grid->addWidget(Caption(QStringLiteral("用户名：")), row, 0);
    grid->addWidget(Edit9, row++, 1);
    grid->addWidget(Caption(QStringLiteral("密码：")), row, 0);
    grid->addWidget(Edit10, row++, 1);
    grid->addWidget(Caption(QStringLiteral("存放目录：")), row, 0);
    grid->addWidget(Edit11, row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *maker = new QHBoxLayout;
    maker->addWidget(LB_Maker);
    maker->addStretch();
    maker->addWidget(LB_Site);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addLayout(maker);
    setFixedSize(394, 621);

    // The order in which Enter walks through the boxes; eventFilter moves from each entry to the
    // next, ending at the save button.
    m_enterOrder = {Edit12, DateTimePicker1, Edit_OldPath, Edit6, Edit1, Edit7, Edit2, Edit3,
                    Edit4, Edit5, Edit8, Edit9, Edit10, Edit11, BitBtn1};
    for (QWidget *w : m_enterOrder)
        w->installEventFilter(this);
    LB_Maker->installEventFilter(this);
    // These four boxes hold whole numbers and are corrected as soon as editing ends, by Enter or
    // by losing focus.
    for (QLineEdit *box : {Edit12, Edit6, Edit7, Edit8})
        connect(box, &QLineEdit::editingFinished, this, [this, box] { NormaliseNumberBox(box); });

    connect(Edit_OldPathButton, &QToolButton::clicked, this, &TFrm_Clt_BakCfg::Edit_OldPathPropertiesButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_BakCfg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_Clt_BakCfg::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_Clt_BakCfg::BitBtn4Click);
    connect(LB_Site, &QLabel::linkActivated, this, [] { OpenWithShellOrTell(MakerSiteUrl); });
    connect(help, &QLabel::linkActivated, this,
            [] { OpenWithShellOrTell(MakerSiteUrl + QStringLiteral("/help/smtp-authorization-code.html")); });
    // Push buttons in a QDialog are auto-default, so Enter elsewhere in the dialog could click one
    // of them. Turning this off leaves Enter to the walk through the boxes.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    BitBtn4->setAutoDefault(false);
    OnFormShow(this, [this] { FormShow(); });
}

// Reads the file itself rather than the data module, so the window shows what is stored. Flags
// count as ticked for any value but 0.
void TFrm_Clt_BakCfg::FormShow()
{
    const BackupSettings c = ReadBackupSettings(ConfigIniPath(), ProposedMailServer());
    CheckBox0->setChecked(c.B_flag0 != 0);
    CheckBox1->setChecked(c.B_flag1 != 0);
    CheckBox2->setChecked(c.B_flag2 != 0);
    CheckBox5->setChecked(c.B_print0 != 0);
    CheckBox3->setChecked(c.E_flag != 0);
    CheckBox4->setChecked(c.F_flag != 0);
    Edit12->setText(QString::number(c.B_intervaldays));
    const QDateTime configured = QDateTime::fromString(c.B_cfgdate, DateTimeFormat);
    // An unreadable or empty B_cfgdate shows the current time instead.
    DateTimePicker1->setDateTime(configured.isValid() ? configured : Now());
    Edit_OldPath->setText(c.B_path);
    Edit6->setText(QString::number(c.B_retentiondays));
    // No control shows this date; it is kept so that TypedValues can hand it to SaveBackupConfig,
    // which works out the next run from it.
    m_nextDate = c.B_nextdate1;
    Edit1->setText(c.E_host);
    Edit7->setText(QString::number(c.E_port));
    Edit2->setText(c.E_username);
    Edit3->setText(c.E_password);
    Edit4->setText(c.E_rcvname);
    Edit5->setText(c.F_host);
    Edit8->setText(QString::number(c.F_port));
    Edit9->setText(c.F_username);
    Edit10->setText(c.F_password);
    Edit11->setText(c.F_folder);
    // With no stored path the default folder is filled in, so a save without another choice writes
    // that folder to B_path.
    if (Edit_OldPath->text().isEmpty())
        Edit_OldPath->setText(DefaultBackupFolderText());
    Edit_OldPath->setFocus();
    Edit_OldPath->setCursorPosition(Edit_OldPath->text().size());
}

// Takes the controls as they stand, without checks. A number that cannot be read becomes 0, which
// is why the click handlers normalise the boxes they depend on first.
BackupSettings TFrm_Clt_BakCfg::TypedValues() const
{
    BackupSettings c;
    c.B_flag0 = CheckBox0->isChecked() ? 1 : 0;
    c.B_flag1 = CheckBox1->isChecked() ? 1 : 0;
    c.B_flag2 = CheckBox2->isChecked() ? 1 : 0;
    c.B_print0 = CheckBox5->isChecked() ? 1 : 0;
    c.B_intervaldays = Edit12->text().toInt();
    c.B_cfgdate = DateTimePicker1->dateTime().toString(DateTimeFormat);
    c.B_path = Edit_OldPath->text();
    c.B_retentiondays = Edit6->text().toInt();
    c.B_nextdate1 = m_nextDate;
    c.E_flag = CheckBox3->isChecked() ? 1 : 0;
    c.E_host = Edit1->text();
    c.E_port = Edit7->text().toInt();
    c.E_username = Edit2->text();
    c.E_password = Edit3->text();
    c.E_rcvname = Edit4->text();
    c.F_flag = CheckBox4->isChecked() ? 1 : 0;
    c.F_host = Edit5->text();
    c.F_port = Edit8->text().toInt();
    c.F_username = Edit9->text();
    c.F_password = Edit10->text();
    c.F_folder = Edit11->text();
    return c;
}

// Replaces an unusable number by the default of its box and leaves replacement empty when the
// value is fine. The interval is at least 1 and the retention at least 0, so "-3" days becomes
// "0". Ports must lie from 2 to 65535: "70000" becomes "25" for mail and "21" for FTP. Text that
// is no number, or too large for an int, fails toInt and gets the default too.
void TFrm_Clt_BakCfg::NormaliseNumberBox(QLineEdit *box)
{
    bool ok = false;
    const int value = box->text().trimmed().toInt(&ok);
    QString replacement;
    if (box == Edit12)
        replacement = !ok || value <= 1 ? QStringLiteral("1") : QString();
    else if (box == Edit6)
        replacement = !ok || value < 0 ? QStringLiteral("0") : QString();
    else if (box == Edit7)
        replacement = !ok || value <= 1 || value > 65535 ? QStringLiteral("25") : QString();
    else if (box == Edit8)
        replacement = !ok || value <= 1 || value > 65535 ? QStringLiteral("21") : QString();
    // A usable value is written back in plain form, so " 007 " turns into "7".
    box->setText(replacement.isEmpty() ? QString::number(value) : replacement);
}

// Returns false in each case, so a check can show the message, move the focus and fail in one
// statement.
bool TFrm_Clt_BakCfg::Refuse(QLineEdit *box, const QString &text)
{
    ShowInfoBox(text);
    box->setFocus();
    return false;
}

// Stops at the first empty box, so the user sees one message at a time. The port is not checked
// here because NormaliseNumberBox has already given it a usable value.
bool TFrm_Clt_BakCfg::CheckMailBoxes()
{
    if (Edit1->text().isEmpty())
        return Refuse(Edit1, QStringLiteral("邮件服务器不能为空，请重新输入！"));
    if (Edit2->text().isEmpty())
        return Refuse(Edit2, QStringLiteral("发件邮箱不能为空，请重新输入！"));
    if (Edit3->text().isEmpty())
        return Refuse(Edit3, QStringLiteral("授权码/密码不能为空，请重新输入！"));
    if (Edit4->text().isEmpty())
        return Refuse(Edit4, QStringLiteral("收件邮箱不能为空，请重新输入！"));
    return true;
}

bool TFrm_Clt_BakCfg::CheckFtpBoxes()
{
    if (Edit5->text().isEmpty())
        return Refuse(Edit5, QStringLiteral("ftp服务器不能为空，请重新输入！"));
    if (Edit9->text().isEmpty())
        return Refuse(Edit9, QStringLiteral("用户名不能为空，请重新输入！"));
    if (Edit10->text().isEmpty())
        return Refuse(Edit10, QStringLiteral("密码不能为空，请重新输入！"));
    if (Edit11->text().isEmpty())
        return Refuse(Edit11, QStringLiteral("存放目录不能为空，请重新输入！"));
    return true;
}

// The numbers are normalised before the checks and the copy, so what is saved is what the boxes
// show. Any refusal returns early and nothing is written.
void TFrm_Clt_BakCfg::BitBtn1Click()
{
    NormaliseNumberBox(Edit12);
    // A path is required only when at least one kind of backup is ticked.
    if (CheckBox0->isChecked() || CheckBox1->isChecked() || CheckBox2->isChecked()) {
        if (Edit_OldPath->text().isEmpty()) {
            Refuse(Edit_OldPath, QStringLiteral("本地备份路径不能为空，请重新选择！"));
            return;
        }
        if (Edit_OldPath->text().size() > 500) {
            Refuse(Edit_OldPath, QStringLiteral("本地备份路径太长，请重新选择！"));
            return;
        }
    }
    NormaliseNumberBox(Edit6);
    NormaliseNumberBox(Edit7);
    // The mail boxes must be complete only if mail is switched on; otherwise they are saved as
    // typed, even when empty. The FTP boxes follow the same rule.
    if (CheckBox3->isChecked() && !CheckMailBoxes())
        return;
    NormaliseNumberBox(Edit8);
    if (CheckBox4->isChecked() && !CheckFtpBoxes())
        return;

    // Copied before the job starts, because widgets may be used on the GUI thread only.
    const BackupSettings config = TypedValues();
    const QString path = ConfigIniPath();
    RunJob(this, {WaitSavingText, QStringLiteral("C_10300"), QStringLiteral("设置失败！")},
           [config, path] { return SaveBackupConfig(path, config, Now()); },
           [this](const QString &failure) {
               if (!failure.isEmpty()) {
                   ShowInfoBox(failure);
                   return;
               }
               ShowInfoBox(QStringLiteral("设置成功！"));
               // Set only after the whole configuration was written, just before the dialog
               // closes.
               SavedFlag = true;
               accept();
           });
}

// The test requires complete mail boxes even when CheckBox3 is not ticked. The question comes up
// only after that check has passed.
void TFrm_Clt_BakCfg::BitBtn3Click()
{
    NormaliseNumberBox(Edit7);
    if (!CheckMailBoxes() || !AskYesNo(QStringLiteral("是否确定验证发件邮箱？")))
        return;
    TestDelivery(0);
}

void TFrm_Clt_BakCfg::BitBtn4Click()
{
    NormaliseNumberBox(Edit8);
    if (!CheckFtpBoxes() || !AskYesNo(QStringLiteral("是否确定验证ftp服务器？")))
        return;
    TestDelivery(1);
}

// Here mode picks the channel, 0 for mail and anything else for FTP. It is not the mode of the
// send functions, where 0 asks for a test.
void TFrm_Clt_BakCfg::TestDelivery(int mode)
{
    // The test runs on a copy of the typed values: the saved settings stay in force until a save.
    const BackupSettings typed = TypedValues();
    RunJob(this, {QStringLiteral("正在验证，请稍候......"), QStringLiteral("C_10301"), QStringLiteral("验证失败！")},
           [mode, typed] {
               // Both calls pass 0, so only a test mail or a test file goes out and no archive is
               // needed.
               if (mode == 0)
                   return SendBackupMail(0, typed);
               return SendBackupFtp(0, typed);
           },
           [](const QString &failure) { ShowInfoBox(failure.isEmpty() ? QStringLiteral("验证成功！") : failure); });
}

void TFrm_Clt_BakCfg::Edit_OldPathPropertiesButtonClick()
{
    const QString chosen = ChooseFolder(this, QStringLiteral("请选择本地备份路径："), Edit_OldPath->text());
    // An empty choice leaves the path in the box unchanged.
    if (chosen.isEmpty()) {
        ShowInfoBox(QStringLiteral("本地备份路径不能为空，请重新选择！"));
        return;
    }
    if (chosen.size() >= 501) {
        ShowInfoBox(QStringLiteral("本地备份路径太长，请重新选择！"));
        return;
    }
    // Ends the path with "/" like the default folder text: "D:/bak" becomes "D:/bak/", while "D:/"
    // stays as it is.
    Edit_OldPath->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    Edit_OldPath->setFocus();
    Edit_OldPath->setCursorPosition(Edit_OldPath->text().size());
}

bool TFrm_Clt_BakCfg::eventFilter(QObject *watched, QEvent *event)
{
    // QLabel has no click signal, so the release of the mouse button is caught here.
    if (watched == LB_Maker && event->type() == QEvent::MouseButtonRelease) {
        ShowInfoBox(NoticeLongText);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Gives -1 for a watched object outside the Enter order, such as LB_Maker, whose keys then
        // pass through.
        const qsizetype at = m_enterOrder.indexOf(qobject_cast<QWidget *>(watched));
        // The second bound excludes the last entry, so at + 1 is a valid index below and Enter on
        // the save button is not consumed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 && at + 1 < m_enterOrder.size()) {
            // The filter consumes this Enter before the box can react to it, so the number is
            // corrected here before the focus moves on.
            if (auto *box = qobject_cast<QLineEdit *>(watched); box && (box == Edit12 || box == Edit6 || box == Edit7 || box == Edit8))
                NormaliseNumberBox(box);
            m_enterOrder[at + 1]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
