/*
 * Finds web addresses with one shared pattern and shows them as links in two ways. For finished
 * text, one pass writes anchors into the document's character formats. For a box being edited, a
 * highlighter colours each block through layout formats alone, so the document's own formats stay
 * as they were.
 */
#include "platform/ui/WebAddresses.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

const QRegularExpression &AddressPattern()
{
    // An address ends at white space, quotes, angle brackets and Chinese punctuation.
    static const QRegularExpression address(QStringLiteral(R"((?:https?://|www\.)[^\s<>"'，。；、）]+)"));
    return address;
}

// Formats each block as it is laid out, so typing never carries a link format into new text.
class WebAddressHighlighter : public QSyntaxHighlighter
{
public:
    explicit WebAddressHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
        m_link.setFontUnderline(true);
        m_link.setForeground(QGuiApplication::palette().color(QPalette::Link));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (auto match = AddressPattern().globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            setFormat(int(found.capturedStart()), int(found.capturedLength()), m_link);
        }
    }

private:
    QTextCharFormat m_link;
};

} // namespace

void MarkWebAddresses(QTextDocument *document)
{
    // The plain text has one character for each position of the document, block ends included, so
    // match offsets serve as cursor positions, and merging formats does not shift them.
    const QString text = document->toPlainText();
    for (auto match = AddressPattern().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QString target = found.captured();
        if (target.startsWith(QLatin1String("www.")))
            target.prepend(QStringLiteral("http://"));
        QTextCursor cursor(document);
        cursor.setPosition(int(found.capturedStart()));
        cursor.setPosition(int(found.capturedEnd()), QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(target);
        link.setFontUnderline(true);
        link.setForeground(QColor(Qt::blue));
        cursor.mergeCharFormat(link);
    }
}

void HighlightWebAddresses(QTextEdit *box)
{
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new WebAddressHighlighter(box->document());
}
