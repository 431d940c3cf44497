/*
 * Finds, marks and replaces text in rich-text boxes through character positions of the document.
 * The position FindLineStart returns is the one EmphasizeText takes.
 */
#include "admin/RichTextMarks.h"

#include "platform/ui/OpenOrTell.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

int FindLineStart(QTextDocument *document, const QString &line)
{
    if (line.isEmpty())
        return -1;
    const QTextCursor found =
        document->find(line, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    return found.isNull() ? -1 : found.selectionStart();
}

void EmphasizeText(QTextDocument *document, int position, int count, bool bold, const QColor &colour)
{
    // The document ends with one paragraph separator that no text selection may include.
    const int end = qMin(position + count, document->characterCount() - 1);
    // For the text “abc” characterCount is 4, so position 1 with count 10 marks only “bc”. The -1
    // of a failed search also ends here.
    if (position < 0 || position >= end)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (colour.isValid())
        format.setForeground(colour);
    // Merging changes only the properties set above; other formatting stays.
    cursor.mergeCharFormat(format);
}

void SetUnformattedText(QTextEdit *box, const QString &text)
{
    box->setCurrentCharFormat(QTextCharFormat());
    box->setPlainText(text);
}

QTextBrowser *NewLinkTextBox()
{
    auto *box = new QTextBrowser;
    // The box no longer follows links itself, but still emits anchorClicked, which the handler
    // below needs.
    box->setOpenLinks(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QObject::connect(box, &QTextBrowser::anchorClicked, box, [](const QUrl &url) { OpenWithShellOrTell(url.toString()); });
    return box;
}
