#pragma once

#include <QString>

// Small text helpers every window uses.

// The text with every single quote doubled, for a literal between single quotes in SQL.
QString EscapeSqlText(const QString &text);
// The text as an SQL literal: between single quotes, its own quotes doubled.
QString SqlTextLiteral(const QString &text);

// True for a plain table or column name that may stand unquoted in SQL: ASCII letters, digits and
// underscores, not starting with a digit.
bool IsSqlName(const QString &name);
// The text without its last character; an empty text stays empty.
QString DropLastChar(const QString &text);
// At most count characters from the 1-based position; positions outside the text give what lies inside.
QString SubText(const QString &text, int position, int count);
// The number of characters of text as SQLite counts them: QString counts UTF-16 units, so a
// character outside the BMP counts once here and twice in size().
int CharacterCount(const QString &text);
QString CopyText(const QString &text);
// A new GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, 38 characters.
QString NewGuidText();
// The number with one decimal ("13.1").
QString FormatOneDecimal(double value);

// The pattern of a LIKE search for rows containing text: "%" + text + "%" with every "\", "%" and
// "_" of text escaped by "\", for a condition written "column like ?1 escape '\'".
QString LikeContainsPattern(const QString &text);

// The text with the ASCII letters a to z upper-cased; every other character stays as it is.
QString UpperCaseAscii(const QString &text);

// The text with the ASCII letters A to Z lower-cased, as SQLite's lower() does; every other
// character stays as it is.
QString LowerCaseAscii(const QString &text);
