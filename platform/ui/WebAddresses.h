#pragma once

class QTextDocument;
class QTextEdit;

// Web addresses (http://, https://, www.) in text boxes.

// Underlines every web address of a read-only document as a link to itself (www. gets http://).
void MarkWebAddresses(QTextDocument *document);
// Shows every web address of an editable box as a link, underlined in the link colour, while the
// operator types; the text itself stays plain (nothing enters its undo steps or its text).
void HighlightWebAddresses(QTextEdit *box);
