/*
 * Runs a small state machine around VersionCheckResult: the first show starts a check,
 * ShowCheckResult displays its outcome, and the first button then either checks again or starts
 * the download. UpdateAbortFlag carries the cancel request to the download; it is 0 only from the
 * start of a download until a cancel. m_downloading decides whether cancelling closes the window
 * at once or waits for the transfer to settle. A finished download closes this dialog first and
 * then asks the main window to close.
 */
#include "admin/PC_UpdateVer.h"

#include "admin/DownloadUpdater.h"
#include "admin/RichTextMarks.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Main.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/VersionCheck.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"
#include "platform/ui/WebAddresses.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A QLabel has no clicked signal; the hand cursor only shows that it can be clicked, and the
// window's eventFilter does the work.
QLabel *ClickableLabel(const QString &text, bool link)
{
    auto *label = new QLabel(text);
    label->setCursor(Qt::PointingHandCursor);
    if (link) {
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: blue;"));
    }
    return label;
}

// How many leading characters of a content line are a heading set in bold; 0 for other lines.
int HeadingLength(const QString &line)
{
    // These headings count only as the whole line, so "增加：" is set in bold but a line such as
    // "增加：新报表" stays plain.
    if (line == QStringLiteral("增加：") || line == QStringLiteral("优化：") || line == QStringLiteral("修正：")
        || line == QStringLiteral("未知"))
        return 3;
    if (line.contains(QStringLiteral("正式版发布！")))
        return 6;
    return 0;
}

QString OwnVersionText()
{
    return QStringLiteral("当前版本：V") + VersionText() + QStringLiteral("(Build") + QString::number(AppBuildNo)
           + QLatin1Char(')');
}

} // namespace

TFrm_PC_UpdateVer::TFrm_PC_UpdateVer(QWidget *owner)
    : QDialog(owner)
    , LB_Msg(new QLabel)
    , LB_OldVer(new QLabel(QStringLiteral("当前版本：")))
    , LB_NewVer(new QLabel(QStringLiteral("最新版本：")))
    , LB_Title(new QLabel(QStringLiteral("升级内容：")))
    , LB_Content(NewLinkTextBox())
    , PB_Progress(new QProgressBar)
    , LB_Progress(new QLabel)
    , BitBtn1(new QPushButton(QStringLiteral("立即升级(&U)")))
    , BitBtn2(new QPushButton(QStringLiteral("取消(&C)")))
    , LB_Notice(ClickableLabel(NoticeShortText, false))
    , LB_OfficialURL(ClickableLabel(MakerSiteUrl, true))
{
    setObjectName(QStringLiteral("Frm_PC_UpdateVer"));
    setWindowTitle(QStringLiteral("在线升级"));
    // No close box: the window ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 460);
    // No download is running yet; StartDownload clears the flag.
    UpdateAbortFlag = 1;

    LB_Msg->setObjectName(QStringLiteral("LB_Msg"));
    QFont large = LB_Msg->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.3);
    LB_Msg->setFont(large);
    LB_Msg->setMinimumHeight(48);
    LB_Msg->setStyleSheet(QStringLiteral("background: white;"));
    LB_Msg->setAutoFillBackground(true);
    LB_OldVer->setObjectName(QStringLiteral("LB_OldVer"));
    LB_NewVer->setObjectName(QStringLiteral("LB_NewVer"));
    LB_Title->setObjectName(QStringLiteral("LB_Title"));
    LB_Content->setObjectName(QStringLiteral("LB_Content"));
    PB_Progress->setObjectName(QStringLiteral("PB_Progress"));
    QFont bold = PB_Progress->font();
    bold.setBold(true);
    PB_Progress->setFont(bold);
    // The bar and its label appear only while ShowDownloadState(true) is in force.
    PB_Progress->hide();
    LB_Progress->setObjectName(QStringLiteral("LB_Progress"));
    LB_Progress->hide();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without this, Enter in the dialog could press one of the buttons and start or cancel
    // something unasked.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    LB_Notice->setObjectName(QStringLiteral("LB_Notice"));
    LB_OfficialURL->setObjectName(QStringLiteral("LB_OfficialURL"));
    LB_OfficialURL->setToolTip(QStringLiteral("点击打开官方网站"));
    LB_Notice->installEventFilter(this);
    LB_OfficialURL->installEventFilter(this);

    auto *progress = new QHBoxLayout;
    progress->addWidget(PB_Progress, 1);
    progress->addWidget(LB_Progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *footer = new QHBoxLayout;
    footer->addWidget(LB_Notice);
    footer->addStretch(1);
    footer->addWidget(LB_OfficialURL);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->addWidget(LB_OldVer);
    body->addWidget(LB_NewVer);
    body->addWidget(LB_Title);
    body->addWidget(LB_Content, 1);
    body->addLayout(progress);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(LB_Msg);
    layout->addLayout(body, 1);
    layout->addLayout(footer);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_PC_UpdateVer::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_PC_UpdateVer::BitBtn2Click);
    // The window is made for each opening and asks once, when it first shows, whatever show events
    // follow while the check's wait window comes and goes.
    OnFormShow(this, [this] {
        if (m_checkedOnShow)
            return;
        m_checkedOnShow = true;
        StartVersionCheck();
    });
}

void TFrm_PC_UpdateVer::StartVersionCheck()
{
    // Reset before the job starts, so if no result arrives the window counts as having no usable
    // answer and the first button checks again.
    VersionCheckResult = 0;
    RunJob(this, {QStringLiteral("正在检测新版本，请稍候......"), QStringLiteral("U_10000")},
           [] { return CheckNewVersion(); },
           [this](int result) {
               VersionCheckResult = result;
               ShowCheckResult();
           });
}

// Sets every label anew, as it runs after each check. Result 0 offers another check, 1 disables
// the first button, and 2 leaves it ready to download.
void TFrm_PC_UpdateVer::ShowCheckResult()
{
    const UpdateInfo info = LastUpdateInfo();
    LB_OldVer->setText(OwnVersionText());
    // An earlier check may have changed the caption or disabled the button, so both return to
    // their defaults before the cases below.
    BitBtn1->setText(QStringLiteral("立即升级(&U)"));
    BitBtn1->setEnabled(true);
    if (VersionCheckResult == 0) {
        LB_NewVer->setText(QStringLiteral("最新版本：未知"));
        LB_Title->setText(QString::number(AppBuildNo) + QStringLiteral("升级内容："));
        SetUnformattedText(LB_Content, QStringLiteral("未知"));
        LB_Msg->setText(QStringLiteral("    网络错误或更新文件不存在！"));
        BitBtn1->setText(QStringLiteral("立即检测(&U)"));
    } else {
        // The server's own version, so that a newer one reads as newer.
        LB_NewVer->setText(QStringLiteral("最新版本：V") + info.UpdateVersionText + QStringLiteral("(Build")
                           + info.UpdateTitle + QLatin1Char(')'));
        LB_Title->setText(info.UpdateTitle + QStringLiteral("升级内容："));
        SetUnformattedText(LB_Content, info.UpdateContent);
        if (VersionCheckResult == 1) {
            BitBtn1->setEnabled(false);
            LB_Msg->setText(QStringLiteral("    当前已经是最新版本！"));
        } else {
            LB_Msg->setText(QStringLiteral("    发现新版本，请您及时升级......"));
        }
    }
    // The lines are read back from the document and not from the server's text, so that each one
    // can be found again in the document as it is shown.
    QTextDocument *document = LB_Content->document();
    const QStringList lines = document->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (const int length = HeadingLength(line))
            EmphasizeText(document, FindLineStart(document, line), length, true);
    }
    MarkWebAddresses(document);
    // Brings the view back to the first line after the text was replaced and formatted.
    LB_Content->moveCursor(QTextCursor::Start);
}

// Only result 2 leads to a download; with 0 the same button repeats the check, matching the
// caption ShowCheckResult gave it.
void TFrm_PC_UpdateVer::BitBtn1Click()
{
    if (VersionCheckResult == 2)
        StartDownload();
    else
        StartVersionCheck();
}

void TFrm_PC_UpdateVer::BitBtn2Click()
{
    // Set before anything else: the download's stop callback polls this flag, and the later steps
    // read it to tell a cancel from a success.
    UpdateAbortFlag = 1;
    // A running download ends at its next block or within a second; its last step closes the window,
    // so nothing of it outlives the window.
    if (m_downloading) {
        BitBtn2->setEnabled(false);
        return;
    }
    // The base class is called by name because the override below calls this method again, which
    // would recurse without end.
    QDialog::reject();
}

void TFrm_PC_UpdateVer::reject()
{
    // Esc while a download runs would leave it going unseen; it counts as "取消(&C)" otherwise.
    if (!m_downloading)
        BitBtn2Click();
}

void TFrm_PC_UpdateVer::StartDownload()
{
    // Starts the clock from which ShowDownloadProgress works out the average speed.
    DownloadStartTick.start();
    // Must be cleared before the job starts; otherwise the stop callback would end the transfer at
    // once.
    UpdateAbortFlag = 0;
    // The window stays usable behind its own progress display, so "取消(&C)" can stop the transfer.
    JobOptions options{{}, QStringLiteral("U_10003"), QStringLiteral("网络错误或更新文件不存在！")};
    // Called with true when the wait begins and with false when it ends, so m_downloading and the
    // progress display change together.
    options.ownWait = [this](bool on) {
        m_downloading = on;
        ShowDownloadState(on);
    };
    // A cancelled download closes the window without a word, whatever the transfer came to.
    options.settled = [this] {
        // The base version closes the window whatever m_downloading holds, while the override
        // ignores the call as long as it is set.
        if (UpdateAbortFlag != 0)
            QDialog::reject();
    };
    RunJob(
        this, options,
        [this](const JobProgress &progress) {
            // progress may be captured by reference because the callback is used only during this
            // DownloadUpdater call. The two numbers below are copied, so they stay valid if the
            // display runs after the callback has returned. The flag is tested again at display
            // time, so a report still waiting when the user cancels draws nothing.
            return DownloadUpdater([this, &progress](qint64 total, qint64 received) {
                progress.show([this, total, received] {
                    if (UpdateAbortFlag == 0)
                        ShowDownloadProgress(total, received);
                });
            });
        },
        [this](const QString &result) { FinishDownload(result); });
}

void TFrm_PC_UpdateVer::ShowDownloadState(bool start)
{
    LB_Progress->clear();
    LB_Progress->setVisible(start);
    PB_Progress->setVisible(start);
    if (start) {
        // A provisional range; the first progress report replaces it with one in kilobytes.
        PB_Progress->setRange(0, 100);
        PB_Progress->setValue(0);
        BitBtn1->setEnabled(false);
        BitBtn1->setText(QStringLiteral("正在下载(&U)"));
    } else {
        BitBtn1->setText(QStringLiteral("开始升级(&U)"));
    }
}

// Shows the average speed since the start, not the momentary one. With total 10485760, received
// 2621440 and 2000 ms elapsed, the sizes become 10240 and 2560 KB, the speed is 2560 * 1000 / 2000
// = 1280, and the label reads "1280K/s[2560K/10240K]".
void TFrm_PC_UpdateVer::ShowDownloadProgress(qint64 total, qint64 received)
{
    const qint64 totalKb = total / 1024;
    const qint64 receivedKb = received / 1024;
    // A block within the first millisecond counts as one millisecond.
    const qint64 elapsed = qMax<qint64>(1, DownloadStartTick.elapsed());
    const qint64 speed = receivedKb * 1000 / elapsed;
    LB_Progress->setText(QStringLiteral("%1K/s[%2K/%3K]").arg(speed).arg(receivedKb).arg(totalKb));
    // The bar counts in kilobytes, so files beyond 2 GB still fit its range.
    PB_Progress->setRange(0, int(qMin<qint64>(qMax<qint64>(totalKb, receivedKb), INT_MAX)));
    PB_Progress->setValue(int(qMin<qint64>(receivedKb, INT_MAX)));
}

void TFrm_PC_UpdateVer::FinishDownload(const QString &result)
{
    // After a cancel nothing is shown or started here; the settled step closes the window.
    if (UpdateAbortFlag != 0)
        return;
    // Any text is a reason why no updater is in place. It is shown and the window stays open.
    if (!result.isEmpty()) {
        ShowInfoBox(result);
        return;
    }
    // Closes the dialog before the main window is touched. The close below is queued, so it runs
    // after this handler has returned and not in the middle of it.
    accept();
    // The main window ends the program without asking (an updater is waiting) and starts it.
    if (Frm_Main)
        QMetaObject::invokeMethod(Frm_Main, &QWidget::close, Qt::QueuedConnection);
}

// Serves the two labels on which the constructor installed it. It acts on the release of the left
// button and returns true to consume the event; everything else goes on to QDialog.
bool TFrm_PC_UpdateVer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LB_OfficialURL) {
            OpenWithShellOrTell(MakerSiteUrl);
            return true;
        }
        if (watched == LB_Notice) {
            ShowInfoBox(NoticeLongText);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterUpdateVerForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_PC_UpdateVer"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_PC_UpdateVer(owner); });
}
