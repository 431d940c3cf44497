#pragma once

#include <QColor>
#include <QString>

class QTextBrowser;
class QTextEdit;
class QTextDocument;

// The emphases of the read-only rich-text boxes of the update windows.

// Where line first occurs in the document's text, searched from the start as a whole word and
// case-sensitively; -1 when it does not occur (or is empty).
int FindLineStart(QTextDocument *document, const QString &line);
// Sets count characters from position bold and, when colour is valid, in that colour; what lies
// past the end of the text is ignored.
void EmphasizeText(QTextDocument *document, int position, int count, bool bold, const QColor &colour = QColor());
// Replaces the box's text by plain, unformatted text. (setPlainText alone writes the new text in the
// format at the caret, which after an emphasis would carry it over the whole text.)
void SetUnformattedText(QTextEdit *box, const QString &text);
// A read-only box showing plain text whose links open in the browser, not in the box.
QTextBrowser *NewLinkTextBox();
