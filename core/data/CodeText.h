#pragma once

#include <QString>

namespace db {
class Connection;
}

// Codes as an operator types them and as rows hold them. Blanks around a typed code are no part of
// it, and a code that differs from a stored one only by such blanks or by letter case names the same
// record to whoever reads it: such a code is taken.

// text without its leading and trailing blanks: ASCII white space (the tab among it) and the other
// space characters of Unicode, the full-width space U+3000 among them. The one trimming of every
// code and name typed into a box or read from a sheet.
QString TrimBlanks(const QString &text);

// What a box holding text stands for when the row it was filled from held stored: the stored value
// while the box still shows it (an older row keeps its blanks, since the operator did not touch it),
// otherwise the text without its blanks.
QString TypedValue(const QString &text, const QString &stored = QString());

// An SQL condition true for a row whose column holds code apart from blanks around it and letter
// case; code is trimmed first. Its index on column answers it.
QString SameCodeCondition(const QString &column, const QString &code);

// Whether a row of table holds code in column in the sense of SameCodeCondition; except, when not
// empty, is an SQL condition a row must also meet to count (the record being edited left out).
bool CodeTaken(db::Connection &connection, const QString &table, const QString &column, const QString &code,
               const QString &except = QString());
