#pragma once

#include <QString>

namespace db {
class Connection;
}

// Codes as an operator types them and as rows hold them. Blanks around a typed code are no part of
// it; an input method in full-width mode gives look-alikes of the ASCII letters, digits and signs,
// and a paste may carry invisible characters. A code that differs from a stored one only by such
// characters or by letter case names the same record to whoever reads it: such a code is taken.

// text without its leading and trailing blanks: ASCII white space (the tab among it) and the other
// space characters of Unicode, the full-width space U+3000 among them. The one trimming of every
// code and name typed into a box or read from a sheet.
QString TrimBlanks(const QString &text);

// text with the full-width forms U+FF01 to U+FF5E as the ASCII characters they stand for, the
// ideographic space U+3000 as a blank and the zero-width characters (U+200B to U+200D, U+2060,
// U+FEFF) left out; blanks stay where they are and letter case as it is.
QString PlainCharacters(const QString &text);

// The plain form of a code: PlainCharacters without blanks around it. The form a new code is
// stored in and the one codes are compared in.
QString PlainCode(const QString &text);

// The start of a code in plain form: PlainCharacters without the blanks before it (blanks after it
// stand inside the code that follows), so that the start followed by more of a code is plain.
QString PlainCodeStart(const QString &start);

// What a box holding text stands for when the row it was filled from held stored: the stored value
// while the box still shows it (an older row keeps its blanks, since the operator did not touch it),
// otherwise the text without its blanks.
QString TypedValue(const QString &text, const QString &stored = QString());

// The same for a box holding a code: the stored code while the box still shows it, otherwise the
// typed code in plain form.
QString TypedCode(const QString &text, const QString &stored = QString());

// The SQL expression of column's code in plain form with its ASCII letters in lower case (the
// letter case SQLite's nocase ignores). The code indexes of the data files are built on its length
// and on it, in exactly this form: a condition on it is answered by one of them, never by reading
// the table, and a change here must come with new indexes.
QString PlainCodeSql(const QString &column);

// The SQL expression of the running number a rule of width reads at the right end of column's
// code: the digits at the right end of the last width characters of the code in plain form, as an
// integer (0 when the last character is no digit). Widths past 18 digits, more than an integer
// holds, read 18. The running-number indexes of the data files are built on exactly this form (see
// KeepRunningNumberIndexes).
QString RightDigitsSql(const QString &column, int width);

// The running number RightDigitsSql reads in code, worked out here to the same value (0 for a
// code without digits at its right end).
qint64 RightDigits(const QString &code, int width);

// An SQL condition true for a row whose column holds code apart from letter case and the characters
// PlainCode drops or replaces; code is put into plain form first. One seek on the code index of
// column's table answers it, whatever the rows hold and however long the code is.
QString SameCodeCondition(const QString &column, const QString &code);

// The duplicate condition of a new row's code as typed: SameCodeCondition on tablecode, or, for an
// empty code box, a condition no row meets, keyed on keyColumn. An empty box is no code to check:
// the rule makes the code, which the save checks itself, and a stored code that is empty in plain
// form is no reason to refuse the row.
QString NewCodeCondition(const QString &keyColumn, const QString &code);

// Whether a row of table holds code in column in the sense of SameCodeCondition; except, when not
// empty, is an SQL condition a row must also meet to count (the record being edited left out).
bool CodeTaken(db::Connection &connection, const QString &table, const QString &column, const QString &code,
               const QString &except = QString());
