/*
 * Shows a start page of linked pictures and turns clicks on them into commands. The page is
 * generated from a table of link names and captions, written to the Navigator folder and loaded
 * from there, so its relative picture paths resolve beside it. A click goes first to
 * CppWebBrowser1BeforeNavigate2, which either emits commandRequested with the caption or lets the
 * page change go ahead. Closing the window only minimizes it.
 */
#include "core/shell/XT_Welcome.h"

#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/sys/SaveFile.h"
#include "platform/ui/OpenOrTell.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// What LinkCell needs for one picture: name becomes the link target, picture a file in the images
// folder, caption the text below it.
struct PageLink {
    QString name;
    QString picture;
    QString caption;
};

// One anchor of the page: the picture linked to its command, the command's caption below it.
QString LinkCell(const PageLink &link)
{
    // The three-argument arg replaces all markers in one pass, so a percent sign inside one value
    // is not taken for the marker of the next.
    return QStringLiteral("<td style=\"width:11%;text-align:center\"><a href=\"%1\">"
                          "<img class=\"menuImage\" src=\"images/%2\" onmouseover=\"changeImageState(this,1)\" "
                          "onmouseout=\"changeImageState(this,0)\" /><br/><span class=\"menuCaption3\">%3</span></a></td>\n")
        .arg(link.name, link.picture, link.caption);
}

QString PictureCell(const QString &picture)
{
    return QStringLiteral("<td style=\"width:11%;text-align:center\"><img src=\"images/%1\" /></td>\n").arg(picture);
}

QString EmptyCell()
{
    return QStringLiteral("<td style=\"width:11%;text-align:center\"></td>\n");
}

QString SpacerRow(int height = 0)
{
    // Without a height a non-breaking space gives the row one text line; an empty cell could
    // collapse.
    return height > 0 ? QStringLiteral("<tr><td colspan=\"9\" style=\"height:%1px\"></td></tr>\n").arg(height)
                      : QStringLiteral("<tr><td colspan=\"9\">&nbsp;</td></tr>\n");
}

// A full row of nine cells; columns not given stay empty.
QString FullRow(const QMap<int, QString> &cells)
{
    QString row = QStringLiteral("<tr>\n");
    // Columns count from 1, and a key outside 1 to 9 is dropped without notice. Each row is built
    // with all nine cells so that arrows and pictures line up from row to row.
    for (int column = 1; column <= 9; ++column)
        row += cells.value(column, EmptyCell());
    return row + QStringLiteral("</tr>\n");
}

} // namespace

// Pairs of link name and caption that serve both directions: NavigatorPage looks up the caption to
// print, and the click handler looks up the caption to emit. A changed caption therefore changes
// the command text that receivers of commandRequested get.
const QList<QPair<QString, QString>> &TFrm_XT_Welcome::NavigatorLinks()
{
    static const QList<QPair<QString, QString>> links = {
        {QStringLiteral("ShowForm_KHML"), QStringLiteral("收款单位目录")},
        {QStringLiteral("ShowForm_CPML"), QStringLiteral("付款项目目录")},
        {QStringLiteral("ShowForm_PLDRKSJ"), QStringLiteral("批量导入付款单")},
        {QStringLiteral("ShowForm_DJCX"), QStringLiteral("单据查询")},
        {QStringLiteral("ShowForm_YMXKD"), QStringLiteral("有明细付款开单")},
        {QStringLiteral("ShowForm_WMXKD"), QStringLiteral("无明细付款开单")},
        {QStringLiteral("ShowForm_HZTJ"), QStringLiteral("单据汇总统计")},
        {QStringLiteral("ShowForm_MXTJ"), QStringLiteral("单据明细统计")},
        {QStringLiteral("ShowForm_XTSZ"), QStringLiteral("系统设置")},
        {QStringLiteral("ShowForm_WDSZ"), QStringLiteral("我的设置")},
        {QStringLiteral("ShowForm_DYPZ"), QStringLiteral("打印配置")},
    };
    return links;
}

QString TFrm_XT_Welcome::NavigatorPage()
{
    // Takes the caption from NavigatorLinks, so the page and the click handler cannot disagree. A
    // name missing from the table leaves its cell empty instead of showing a link that does
    // nothing.
    auto link = [](const QString &name, const QString &picture) {
        for (const auto &entry : NavigatorLinks())
            if (entry.first == name)
                return LinkCell({name, picture, entry.second});
        return EmptyCell();
    };
    QString page = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
        "<title>无标题文档</title>\n"
        "<link href=\"navigator.css\" rel=\"stylesheet\" type=\"text/css\" />\n"
        "<script type=\"text/javascript\" src=\"navigator.js\"></script>\n"
        "</head>\n<body style=\"border:0px;overflow:hidden;\">\n"
        "<table id=\"mainTable\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr>\n"
        "<td style=\"width:70%;vertical-align:top; text-align:center; padding-top:40px\">\n"
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n");
    page += SpacerRow() + SpacerRow(16);
    // Rows fill a fixed grid: columns 1, 5 and 9 hold commands here, and the arrow rows use the
    // same column numbers to sit under or over their pictures.
    page += FullRow({{1, link(QStringLiteral("ShowForm_KHML"), QStringLiteral("skdwml.png"))},
                     {5, link(QStringLiteral("ShowForm_YMXKD"), QStringLiteral("ymxfkkd.png"))},
                     {9, link(QStringLiteral("ShowForm_XTSZ"), QStringLiteral("xtsz.png"))}});
    page += FullRow({{5, PictureCell(QStringLiteral("b_arrow_bottom.png"))}});
    page += SpacerRow() + SpacerRow();
    // The arrows in columns 4 and 6 join the pictures at 3, 5 and 7 into one line; column 8 is not
    // given and stays blank.
    page += FullRow({{3, link(QStringLiteral("ShowForm_PLDRKSJ"), QStringLiteral("pldrfkd.png"))},
                     {4, PictureCell(QStringLiteral("r_arrow_right.png"))},
                     {5, link(QStringLiteral("ShowForm_DJCX"), QStringLiteral("djcx.png"))},
                     {6, PictureCell(QStringLiteral("g_arrow_right.png"))},
                     {7, link(QStringLiteral("ShowForm_MXTJ"), QStringLiteral("mxtj.png"))},
                     {9, link(QStringLiteral("ShowForm_WDSZ"), QStringLiteral("wdsz.png"))}});
    page += FullRow({{5, PictureCell(QStringLiteral("b_arrow_top.png"))},
                     {7, PictureCell(QStringLiteral("g_arrow_bottom.png"))}});
    page += SpacerRow() + SpacerRow() + SpacerRow();
    page += FullRow({{1, link(QStringLiteral("ShowForm_CPML"), QStringLiteral("fkxmml.png"))},
                     {5, link(QStringLiteral("ShowForm_WMXKD"), QStringLiteral("wmxfkkd.png"))},
                     {7, link(QStringLiteral("ShowForm_HZTJ"), QStringLiteral("hztj.png"))},
                     {9, link(QStringLiteral("ShowForm_DYPZ"), QStringLiteral("dypz.png"))}});
    page += QStringLiteral("</table>\n</td>\n</tr>\n</table>\n"
                           "<script type=\"text/javascript\">setFullHeight(\"mainTable\");</script>\n"
                           "</body>\n</html>\n");
    return page;
}

TFrm_XT_Welcome::TFrm_XT_Welcome(QWidget *owner)
    : QWidget(owner)
    , CppWebBrowser1(new QTextBrowser)
{
    setObjectName(QStringLiteral("Frm_XT_Welcome"));
    setWindowTitle(QStringLiteral("导航窗口"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    // Keeps the browser from following links by itself. It still emits anchorClicked, and the
    // handler below decides what happens; otherwise a click on a command would try to load a page
    // of that name.
    CppWebBrowser1->setOpenLinks(false);
    CppWebBrowser1->setFrameShape(QFrame::NoFrame);
    layout->addWidget(CppWebBrowser1);
    connect(CppWebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // True means the click is dealt with, as a command or as a name to ignore.
        if (CppWebBrowser1BeforeNavigate2(url))
            return;
        // A relative link is completed against the page now shown; an absolute one stays as it is.
        const QUrl target = CppWebBrowser1->source().resolved(url);
        // Pages of the program folder show here; pages on the web in the desktop's browser.
        if (target.isLocalFile())
            CppWebBrowser1->setSource(target);
        else
            OpenWithShellOrTell(target.toString());
    });
    resize(MainClientSize());
    LoadPage();
}

// Written each time the window opens, so an edited or damaged page on disk is mended. Without the
// folder (or without write access) the window stays empty: the pictures would be missing anyway.
void TFrm_XT_Welcome::LoadPage()
{
    const QString path = QDir(AppPath).filePath(QStringLiteral("Navigator/index.html"));
    // SaveFileAtomically must return an empty text for the load to go on. The folder is tested
    // first, so nothing is written when it does not exist.
    if (!QDir(QFileInfo(path).path()).exists() || !SaveFileAtomically(path, NavigatorPage().toUtf8()).isEmpty())
        return;
    // Loading by file address rather than by text gives the browser the base for "images/..." and
    // "navigator.css".
    CppWebBrowser1->setSource(QUrl::fromLocalFile(path));
}

// Returns false when the caller should open the url, true when nothing more is to be done. A url
// ending in "/Navigator/ShowForm_DJCX" is cut to "ShowForm_DJCX" and emits "单据查询".
bool TFrm_XT_Welcome::CppWebBrowser1BeforeNavigate2(const QUrl &url)
{
    const QString target = QUrl::fromPercentEncoding(url.toEncoded());
    static const QRegularExpression separators(QStringLiteral("[\\\\:/]"));
    // Without a separator lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
    const QString name = target.mid(target.lastIndexOf(separators) + 1);
    // Tested before the table, so "index.html" goes back to the caller as a page. The test is
    // case-sensitive and looks only at the part after the last separator.
    if (name.contains(QStringLiteral("html")))
        return false;
    for (const auto &link : NavigatorLinks()) {
        if (link.first == name) {
            emit commandRequested(link.second);
            break;
        }
    }
    // Reached for unknown names too: they emit nothing and open nothing.
    return true;
}

void TFrm_XT_Welcome::closeEvent(QCloseEvent *event)
{
    // Refusing the close keeps the page and its browser alive for the next time it is shown. The
    // refusal holds even when the parent is no QMdiSubWindow; then nothing is minimized.
    event->ignore();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMinimized();
}
