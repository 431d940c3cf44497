#pragma once

#include <QByteArray>
#include <QString>

// Rich-text objects keep their document as RTF; the renderer shows it as formatted text through
// Qt's HTML subset: paragraphs and alignment, bold, italic, underline, font, size and colour.
namespace report {

QString RtfToHtml(const QByteArray &rtf);
// A value put into an RTF document: braces and backslashes escaped, non-ASCII as \u escapes.
QString EscapeRtf(const QString &text);

} // namespace report
