/*
 * Shows a version history read from a text file and colours its notice, version heads and web
 * addresses. The constructor reads the file once into the text box. FormShow then works on the
 * box's own text, resetting it to plain before it colours anything, so a later show doesn't go
 * back to the file.
 */
#include "admin/Clt_UpdateLog.h"

#include "admin/RichTextMarks.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/session/Globals.h"
#include "platform/ui/WebAddresses.h"

#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// The notice is found by its place in the text, not by its words. Text added or removed before it
// in the file would shift the green passage unless these numbers change too.
constexpr int NoticeStart = 171;
constexpr int NoticeLength = 83;
} // namespace

QString TFrm_Clt_UpdateLog::UpdateLogPath()
{
    return QDir(AppPath).filePath(QStringLiteral("TP_updatelog") + VersionText() + QStringLiteral(".txt"));
}

TFrm_Clt_UpdateLog::TFrm_Clt_UpdateLog(QWidget *parent)
    : ModuleWindow(QStringLiteral("升级日志"), parent)
    , RichEdit1(NewLinkTextBox())
{
    setObjectName(QStringLiteral("Frm_Clt_UpdateLog"));
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // A missing or unreadable file leaves the box empty, without a word.
    QFile file(UpdateLogPath());
    if (file.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(file.readAll());
        // The emphases count characters, so a line end must be a single one. A remaining carriage
        // return could shift the positions.
        text.remove(QLatin1Char('\r'));
        SetUnformattedText(RichEdit1, text);
    }
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_UpdateLog::FormShow()
{
    QTextDocument *document = RichEdit1->document();
    // Each show starts from the plain text, so the emphases are never applied twice.
    SetUnformattedText(RichEdit1, document->toPlainText());
    EmphasizeText(document, NoticeStart, NoticeLength, false, QColor(0, 128, 0));
    const QStringList lines = document->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The colour covers a set number of characters from the start of the line, not the whole
        // line. A line holding both phrases is treated as the first kind.
        if (line.contains(QStringLiteral("升级内容：")))
            EmphasizeText(document, FindLineStart(document, line), 13, true, QColor(255, 0, 0));
        else if (line.contains(QStringLiteral("正式版发布！")))
            EmphasizeText(document, FindLineStart(document, line), 14, true, QColor(128, 0, 0));
    }
    MarkWebAddresses(document);
    RichEdit1->setFocus();
    // The view begins at the top of the history, with the cursor on its first character.
    RichEdit1->moveCursor(QTextCursor::Start);
}

void RegisterUpdateLogForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_UpdateLog"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_Clt_UpdateLog(owner); });
}
