/*
 * Builds the fixed-size about box and makes two of its labels behave like links. The constructor
 * creates the labels, fills them from shared texts and stacks picture, notice and a grid of
 * captioned details. Both link labels send their events through eventFilter, which copies the
 * label's text and then opens a page. ChatNumber feeds the visible label as well as ChatAddress,
 * so the number shown and the one in the address cannot differ.
 */
#include "core/shell/About.h"

#include "core/session/Globals.h"
#include "platform/ui/OpenOrTell.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

// The picture is compiled into the core library, whose resources a program must ask for.
static void InitAboutResources()
{
    // The macro declares an outside function, so it must expand at global scope. Inside the
    // unnamed namespace below, it would refer to a symbol that does not exist.
    Q_INIT_RESOURCE(About);
}

namespace {

// Only the look of a link is made here. The label has no parent yet and does nothing on a click
// until an event filter is installed on it.
QLabel *LinkLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

QString TFrm_About::ChatNumber()
{
    return QStringLiteral("800012131");
}

QString TFrm_About::ChatAddress()
{
    return QStringLiteral("https://wpa.qq.com/msgrd?v=3&uin=") + ChatNumber() + QStringLiteral("&site=qq&menu=yes");
}

TFrm_About::TFrm_About(QWidget *owner)
    : QDialog(owner)
    , Image1(new QLabel)
    , LB_Notice(new QLabel)
    , LB_Ver(new QLabel)
    , LB_Phone(new QLabel)
    , LB_QQ(LinkLabel(ChatNumber()))
    , LB_OfficialURL(LinkLabel(MakerSiteUrl))
{
    // Has to run before the pixmap is loaded below, because the ":/about/" path resolves only once
    // the resources are registered.
    InitAboutResources();
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(QStringLiteral("关于我们"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(546, 358);

    Image1->setPixmap(QPixmap(QStringLiteral(":/about/about.jpg")));
    Image1->setScaledContents(true);
    Image1->setFixedHeight(190);

    LB_Notice->setText(NoticeLongText);
    LB_Notice->setAlignment(Qt::AlignCenter);
    LB_Notice->setWordWrap(true);
    QFont bold = LB_Notice->font();
    bold.setBold(true);
    LB_Notice->setFont(bold);

    LB_Ver->setObjectName(QStringLiteral("LB_Ver"));
    LB_Ver->setText(VersionLabelText());
    LB_Phone->setObjectName(QStringLiteral("LB_Phone"));
    LB_Phone->setText(QStringLiteral("400-800-1313"));
    LB_QQ->setObjectName(QStringLiteral("LB_QQ"));
    LB_OfficialURL->setObjectName(QStringLiteral("LB_OfficialURL"));
    // A QLabel has no clicked signal, so the dialog watches the mouse events of both labels
    // itself.
    LB_QQ->installEventFilter(this);
    LB_OfficialURL->installEventFilter(this);

    auto *details = new QGridLayout;
    details->setContentsMargins(40, 4, 40, 8);
    const QList<QPair<QString, QLabel *>> rows = {{QStringLiteral("版本："), LB_Ver},
                                                   {QStringLiteral("联系电话："), LB_Phone},
                                                   {QStringLiteral("QQ："), LB_QQ},
                                                   {QStringLiteral("官方网站："), LB_OfficialURL}};
    // The list index is also the grid row: entry 0, the version, lands in row 0 with its caption
    // in column 0 and its value in column 1.
    for (int row = 0; row < rows.size(); ++row) {
        details->addWidget(new QLabel(rows[row].first), row, 0, Qt::AlignRight);
        details->addWidget(rows[row].second, row, 1);
    }
    details->setColumnStretch(1, 1);

    // Installed on the dialog, this layout makes the parentless labels children of the dialog,
    // which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    layout->addWidget(LB_Notice);
    layout->addLayout(details);
    layout->addStretch(1);
}

// A click on a contact puts it on the clipboard and opens its page.
bool TFrm_About::eventFilter(QObject *watched, QEvent *event)
{
    // Other events, including releases of other buttons, fall through to QDialog. Returning true
    // for a handled release keeps it from the label.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LB_OfficialURL) {
            QGuiApplication::clipboard()->setText(LB_OfficialURL->text());
            OpenWithShellOrTell(MakerSiteUrl);
            return true;
        }
        if (watched == LB_QQ) {
            QGuiApplication::clipboard()->setText(LB_QQ->text());
            OpenWithShellOrTell(ChatAddress());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
