/*
 * Shows the login window and takes an operator from choice to published session. The first show
 * runs FormShow, which either fixes the current operator for a lock or starts the background jobs:
 * at start-up the schema upgrade, then the load of the remembered login. The login button packs
 * the fields into a LoginRequest, a job checks it and publishes the session, and the result
 * handler sets LoginOkFlag and closes. Closing goes through CloseForm, since closeEvent refuses
 * until m_closing is set. Mouse presses and Enter on the child widgets are routed by eventFilter.
 */
#include "core/shell/Clt_LoginUser.h"

#include "core/kit/RunJob.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Clt_LoginUserCheck.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "core/shell/HelpFile.h"
#include "core/shell/Main.h"
#include "core/session/Globals.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "core/work/WaitLoading1.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"
#include "platform/ui/PopupEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// What the password box shows for a remembered login; the password itself is never kept.
const QString RememberedPlaceholder(8, QLatin1Char('*'));
// The picture takes this much of the 680 pixel window, which leaves 292 for the panel with the
// fields.
constexpr int PictureWidth = 388;

// Paints the left-hand picture in code, so it fits whatever size is passed: a diagonal gradient,
// faint stripes and two centred lines of text.
QPixmap SidePicture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1e, 0x5a, 0xa8));
    gradient.setColorAt(1, QColor(0x0b, 0x2a, 0x5c));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 40));
    // Each stripe rises at 45 degrees from the bottom edge to the top. Starting at minus the
    // height is what covers the upper left corner: at height 518 the first stripe runs from x =
    // -518 at the bottom to x = 0 at the top.
    for (int i = -size.height(); i < size.width(); i += 28)
        painter.drawLine(i, size.height(), i + size.height(), 0);
    painter.setPen(Qt::white);
    QFont title(QStringLiteral("黑体"), 30, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(0, size.height() / 2 - 80, size.width(), 60), Qt::AlignCenter, AppTitle);
    painter.setFont(QFont(QStringLiteral("宋体"), 16));
    painter.drawText(QRect(0, size.height() / 2 - 10, size.width(), 40), Qt::AlignCenter, QStringLiteral("付款单打印系统"));
    return picture;
}

QLabel *LinkLabel(const QString &text, const QString &tip, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setToolTip(tip);
    label->setStyleSheet(style);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

TFrm_Clt_LoginUser::TFrm_Clt_LoginUser(QObject * /*owner*/)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Reset for each new dialog, so a cancelled login cannot leave the result of an earlier one
    // standing.
    LoginOkFlag = false;
    // The flags are passed on because setParent without them would clear the window flags and turn
    // the dialog into a plain child widget of the main window.
    if (!LoginFirstShow && Frm_Main)
        setParent(Frm_Main, windowFlags());
    setObjectName(QStringLiteral("Frm_Clt_LoginUser"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setFixedSize(680, 518);
    setAutoFillBackground(true);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), 2, 2);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setFixedWidth(PictureWidth);
    Image1->setPixmap(SidePicture(QSize(PictureWidth, height())));
    layout->addWidget(Image1);

    GridPanel1 = new QWidget(this);
    layout->addWidget(GridPanel1, 1);
    auto *panel = new QVBoxLayout(GridPanel1);
    panel->setContentsMargins(28, 40, 28, 16);
    panel->setSpacing(12);
    Image2 = new QLabel(AppTitle, GridPanel1);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setStyleSheet(QStringLiteral("color:#1e5aa8; font-size:26px; font-weight:bold;"));
    panel->addWidget(Image2);
    panel->addSpacing(24);

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(14);
    LB_User = new QLabel(QStringLiteral("操作员："), GridPanel1);
    Box_LoginUser = new PopupEdit(GridPanel1);
    Box_LoginUser->setObjectName(QStringLiteral("Box_LoginUser"));
    // The name cannot be typed. It comes from the list, the remembered login or the session, and
    // the staff id travels beside it in the tag.
    Box_LoginUser->setReadOnly(true);
    Box_LoginUser->setPlaceholderText(QStringLiteral("请选择操作员"));
    Box_LoginUser->setDownKeyOpensPopup(true);
    LB_Password = new QLabel(QStringLiteral("密   码："), GridPanel1);
    MaskEdit1 = new QLineEdit(GridPanel1);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setEchoMode(QLineEdit::Password);
    MaskEdit1->setPlaceholderText(QStringLiteral("请输入密码"));
    for (QLineEdit *box : {static_cast<QLineEdit *>(Box_LoginUser), MaskEdit1}) {
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        box->setMinimumHeight(30);
    }
    fields->addWidget(LB_User, 0, 0);
    fields->addWidget(Box_LoginUser, 0, 1);
    fields->addWidget(LB_Password, 1, 0);
    fields->addWidget(MaskEdit1, 1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("记住密码"), GridPanel1);
    CheckBox1->setStyleSheet(QStringLiteral("color:grey;"));
    fields->addWidget(CheckBox1, 2, 1);
    panel->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("登陆(&O)"), GridPanel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), GridPanel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *button : {BitBtn1, BitBtn2}) {
        // QDialog would otherwise let Enter press an auto-default button. Enter in the two boxes
        // is handled by eventFilter instead.
        button->setAutoDefault(false);
        button->setMinimumHeight(32);
        buttons->addWidget(button);
    }
    panel->addLayout(buttons);
    panel->addStretch(1);

    LB_OfficialURL = LinkLabel(MakerSiteUrl, QStringLiteral("点击打开官方网站"),
                               QStringLiteral("color:blue; text-decoration:underline;"), GridPanel1);
    LB_Notice = LinkLabel(NoticeShortText, QString(), QStringLiteral("color:grey;"), GridPanel1);
    LB_Notice->setWordWrap(true);
    LB_UseDoc = LinkLabel(QStringLiteral("使用说明"), QStringLiteral("点击查看软件使用说明"),
                          QStringLiteral("color:green; font-weight:bold;"), GridPanel1);
    // The link appears only when there is a help file to open; the path is looked up once, while
    // the window is built.
    LB_UseDoc->setVisible(!HelpFilePath().isEmpty());
    panel->addWidget(LB_OfficialURL);
    panel->addWidget(LB_Notice);
    panel->addWidget(LB_UseDoc);

    // Belongs to no layout and is created after the picture, so it floats on top of it. The text
    // is still empty here; FormShow sets it and then adjusts the size.
    LB_Ver = LinkLabel(QString(), QString(), QStringLiteral("color:white;"), this);
    LB_Ver->move(8, 6);

    PL_TwoQuery = new QWidget(this, Qt::Popup);
    PL_TwoQuery->resize(300, 260);
    Frm_AA_TwoQuery1 = new TFrm_AA_TwoQuery(PL_TwoQuery);
    auto *popupLayout = new QVBoxLayout(PL_TwoQuery);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(Frm_AA_TwoQuery1);
    Box_LoginUser->setPopupPanel(PL_TwoQuery);

    // These surfaces stand in for the missing title bar: a left press on one of them drags the
    // window.
    for (QWidget *dragArea : {static_cast<QWidget *>(Image1), static_cast<QWidget *>(Image2), GridPanel1,
                              static_cast<QWidget *>(LB_User), static_cast<QWidget *>(LB_Password)})
        dragArea->installEventFilter(this);
    for (QWidget *clickable : {LB_Ver, LB_Notice, LB_OfficialURL, LB_UseDoc})
        clickable->installEventFilter(this);
    Box_LoginUser->installEventFilter(this);
    MaskEdit1->installEventFilter(this);

    // The list is prepared on this signal rather than here, because at start-up the schema upgrade
    // has not run yet when the constructor does.
    connect(Box_LoginUser, &PopupEdit::initPopup, this, &TFrm_Clt_LoginUser::SetupOperatorList);
    // textEdited reports only the user's edits, not setText. Filling in the placeholder therefore
    // keeps the flag, and the first keystroke drops it.
    connect(MaskEdit1, &QLineEdit::textEdited, this, [this] { m_placeholderShown = false; });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_LoginUser::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_LoginUser::BitBtn2Click);
}

TFrm_Clt_LoginUser::~TFrm_Clt_LoginUser()
{
    // Also covers a dialog destroyed without passing through CloseForm, so that the next one is
    // attached to the main window.
    LoginFirstShow = false;
}

int TFrm_Clt_LoginUser::ShowModal()
{
    return exec();
}

void TFrm_Clt_LoginUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop every time, wherever the window was moved to before or the main
    // window stands.
    if (QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // A window can be shown more than once. The guard keeps a second show from starting the
    // upgrade or the load again and overwriting what was entered.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrm_Clt_LoginUser::FormShow()
{
    LB_Ver->setText(VersionLabelText());
    LB_Ver->adjustSize();
    // The lock loads no remembered login, so m_placeholderShown stays false and the password has
    // to be typed. Name and staff id come from the running session and the box is disabled, which
    // leaves no way to switch operator here.
    if (Mode == 3) {
        setWindowTitle(QStringLiteral("离开锁定"));
        const SessionInfo session = CurrentSession();
        Box_LoginUser->setText(session.OperatorName);
        Box_LoginUser->setTag(session.OperatorStaffId);
        Box_LoginUser->setEnabled(false);
        CheckBox1->setEnabled(false);
        MaskEdit1->setFocus();
        return;
    }
    StartPreparation();
}

// Gathers the options shared by the dialog's jobs. The wait text is captured by value because the
// callback is used after this function has returned.
JobOptions TFrm_Clt_LoginUser::LoginJob(const QString &waitText, const QString &siteCode, const QString &failureText)
{
    // The dialog may come before the main window and the shared wait window: it keeps a wait window
    // of its own.
    JobOptions options{{}, siteCode, failureText};
    options.ownWait = [this, waitText](bool on) { ShowPrivateWaitWindow(this, m_wait, on, waitText); };
    return options;
}

void TFrm_Clt_LoginUser::StartPreparation()
{
    // Only start-up upgrades the schema; a change of operator goes straight to the remembered
    // login.
    if (Mode != 1) {
        StartRememberedLoginLoad();
        return;
    }
    // Running on a half-known schema would only fail later and worse: the program ends unless the
    // upgrade went through.
    auto upgraded = std::make_shared<bool>(false);
    JobOptions options = LoginJob(QStringLiteral("正在升级数据，请稍候......"), QStringLiteral("A_10007"),
                                  QStringLiteral("系统启动失败！"));
    // Looks at the flag and not at a failure text, so that any path that did not set it closes the
    // form. The flag is a shared pointer because both lambdas outlive this function.
    options.settled = [this, upgraded] {
        if (!*upgraded)
            CloseForm(false);
    };
    // The job's result is a failure text, and an empty one means success. The remembered login is
    // loaded only from here, since it reads tables the upgrade may have to change first.
    RunJob(this, options, UpgradeDatabase, [this, upgraded](const QString &failure) {
        if (!failure.isEmpty()) {
            ShowInfoBox(QStringLiteral("系统启动失败！详细信息：") + failure);
            return;
        }
        *upgraded = true;
        StartRememberedLoginLoad();
    });
}

void TFrm_Clt_LoginUser::StartRememberedLoginLoad()
{
    // ShowRememberedLogin has to come before the test, as it sets RememberedName. With a known
    // operator the focus goes to the login button, so one key press is enough; otherwise it goes
    // to the operator box.
    RunJob(this, LoginJob(WaitLoadingText, QStringLiteral("A_10007")), LoadRememberedLogin,
           [this](const RememberedLogin &remembered) {
               ShowRememberedLogin(remembered.name, remembered.pwd, remembered.staffId);
               if (RememberedName.isEmpty())
                   Box_LoginUser->setFocus();
               else
                   BitBtn1->setFocus();
           });
}

void TFrm_Clt_LoginUser::ShowRememberedLogin(const QString &name, const QString &pwd, int staffId)
{
    RememberedName = name;
    RememberedPassword = pwd;
    // Without a name the boxes and the tick stay untouched. A name whose password was cleared by
    // LoadRememberedLogin still gets past this point, fills in the operator and ticks the box.
    if (RememberedName.isEmpty())
        return;
    Box_LoginUser->setText(RememberedName);
    Box_LoginUser->setTag(staffId);
    // An older file remembers the password itself; it is offered as typed and replaced at this login.
    m_placeholderShown = IsRememberedToken(pwd);
    MaskEdit1->setText(m_placeholderShown ? RememberedPlaceholder : pwd);
    CheckBox1->setChecked(true);
}

void TFrm_Clt_LoginUser::SetupOperatorList()
{
    // The last argument limits the list to staff with loginflag=1, a condition CheckLogin tests
    // again when the login is made.
    SetupTwoQuery(Frm_AA_TwoQuery1, 0, nullptr, nullptr, QString(), PL_TwoQuery, Box_LoginUser, nullptr, nullptr,
                  nullptr, nullptr, QStringLiteral("aa_staff"), QStringLiteral("staffid"),
                  QStringLiteral("staffid,tablecode,name,namecode,department_name"), QStringLiteral("staffid"),
                  QStringLiteral("loginflag=1"));
}

void TFrm_Clt_LoginUser::BitBtn1Click()
{
    if (Box_LoginUser->text().isEmpty()) {
        ShowInfoBox(QStringLiteral("操作员不能为空，请重新选择！"));
        Box_LoginUser->setFocus();
        return;
    }
    // Everything the job needs is copied out of the widgets first. The job lambda captures these
    // copies and not the dialog; only the result handler touches the window.
    LoginRequest request;
    request.name = Box_LoginUser->text();
    request.staffId = Box_LoginUser->tag();
    request.password = MaskEdit1->text();
    // Both tests are needed. Eight asterisks typed by hand have cleared the flag and count as a
    // real password, while an untouched placeholder means the remembered token is to be checked.
    request.useRememberedToken = m_placeholderShown && MaskEdit1->text() == RememberedPlaceholder;
    request.rememberedToken = RememberedPassword;
    // In a lock the tick box is disabled and was never filled from the store. Saving its unticked
    // state would wipe the remembered login.
    const bool remember = Mode != 3;
    const bool rememberTicked = CheckBox1->isChecked();
    RunJob(
        this, LoginJob(QStringLiteral("正在登陆系统，请稍候......"), QStringLiteral("A_10008"), QStringLiteral("登陆失败！")),
        [request, remember, rememberTicked] {
            const LoginResult result = CheckLogin(request);
            if (result.error.isEmpty()) {
                // Publishing comes first and the text returned by the save is not used, so a
                // failed save does not undo the login.
                PublishSession(result.session);
                if (remember)
                    SaveRememberedLogin(rememberTicked, request.name, result.session.OperatorStaffId,
                                        result.storedPassword);
            }
            return result.error;
        },
        [this](const QString &error) {
            if (!error.isEmpty()) {
                ShowInfoBox(error);
                return;
            }
            // Set before closing, because the caller reads the flag as soon as ShowModal returns.
            // After an error the form stays open for another try.
            LoginOkFlag = true;
            CloseForm(true);
        });
}

void TFrm_Clt_LoginUser::BitBtn2Click()
{
    const QString question =
        Mode == 2 ? QStringLiteral("是否确定取消更换操作员？") : QStringLiteral("是否确定退出系统？");
    if (!AskYesNo(question))
        return;
    // LoginOkFlag is still false from the constructor, which tells the caller that nobody logged
    // in. The form is closed before the signal goes out, so the shut-down starts with the lock
    // already dismissed.
    CloseForm(false);
    if (Mode == 3)
        emit shutdownRequested();
}

void TFrm_Clt_LoginUser::CloseForm(bool accepted)
{
    // Must precede accept and reject: closeEvent ignores a close for as long as this flag is
    // false.
    m_closing = true;
    LoginFirstShow = false;
    if (accepted)
        accept();
    else
        reject();
}

void TFrm_Clt_LoginUser::closeEvent(QCloseEvent *event)
{
    // The form closes only through its own buttons.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrm_Clt_LoginUser::keyPressEvent(QKeyEvent *event)
{
    // QDialog rejects on Escape. That would skip both the question in BitBtn2Click and CloseForm.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrm_Clt_LoginUser::mousePressEvent(QMouseEvent *event)
{
    // Catches presses that no child widget consumed. Those on filtered surfaces are used up in
    // eventFilter and do not start a second move here.
    if (event->button() == Qt::LeftButton)
        StartWindowDrag();
    QDialog::mousePressEvent(event);
}

void TFrm_Clt_LoginUser::StartWindowDrag()
{
    emit windowDragStarted();
    // The native window handle is null until the window has been created, in which case there is
    // nothing to move.
    if (windowHandle())
        windowHandle()->startSystemMove();
}

bool TFrm_Clt_LoginUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter walks through the form: from the operator to the password, and from there to the
        // login. Returning true stops the key from also reaching the box and the dialog.
        if (enter && watched == Box_LoginUser) {
            MaskEdit1->setFocus();
            return true;
        }
        if (enter && watched == MaskEdit1) {
            BitBtn1Click();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // From here on only left presses matter. Other events take their normal way to the watched
    // widget.
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    // Presses that are handled here go no further: passed on to the parent, they would start a
    // second move (or a move after a message box).
    if (watched == LB_Ver) {
        ShowInfoBox(LB_Ver->text());
    } else if (watched == LB_Notice) {
        ShowInfoBox(NoticeLongText);
    } else if (watched == LB_OfficialURL) {
        OpenWithShellOrTell(MakerSiteUrl);
    } else if (watched == LB_UseDoc) {
        OpenHelpFile();
    } else if (watched == Image1 || watched == Image2 || watched == GridPanel1 || watched == LB_User
               || watched == LB_Password) {
        StartWindowDrag();
    } else {
        // The input boxes take their own presses: a click into them places the cursor.
        return QDialog::eventFilter(watched, event);
    }
    return true;
}
