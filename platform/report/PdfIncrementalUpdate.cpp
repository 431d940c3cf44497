/*
 * Reads the tail of a finished PDF and writes a further tail behind it. A caller reads the last
 * trailer, appends restated objects to a copy of the bytes while noting their offsets, and then
 * appends the cross-reference section, whose trailer points back through /Prev.
 */
#include "platform/report/PdfIncrementalUpdate.h"

#include <QRegularExpression>

namespace report {

std::optional<PdfTrailer> ReadLastTrailer(const QByteArray &pdf)
{
    const qsizetype startXrefPos = pdf.lastIndexOf("startxref");
    if (startXrefPos < 0)
        return std::nullopt;
    const auto previous = QRegularExpression(QStringLiteral("^startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startXrefPos, 40)));
    const qsizetype trailerPos = pdf.lastIndexOf("trailer", startXrefPos);
    if (!previous.hasMatch() || trailerPos < 0)
        return std::nullopt;
    // Latin-1 turns each byte into one character, so binary bytes cannot upset the match.
    const QString trailer = QString::fromLatin1(pdf.mid(trailerPos, startXrefPos - trailerPos));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (!size.hasMatch() || !root.hasMatch())
        return std::nullopt;
    return PdfTrailer{trailerPos, previous.captured(1).toLatin1(), qsizetype(size.captured(1).toLongLong()),
                      root.captured(1).toLatin1()};
}

void AppendUpdateTrailer(QByteArray &out, const QList<PdfObjectOffset> &objects, const PdfTrailer &previous,
                         qsizetype size, const QByteArray &extra)
{
    // Taken before the keyword is written, because startxref must name the offset of xref itself.
    const qsizetype xrefOffset = out.size();
    out += "xref\n";
    // Each object gets a subsection of its own, so the numbers need not be consecutive. An entry
    // is exactly 20 bytes: offset 1234 becomes 0000001234.
    for (const PdfObjectOffset &o : objects)
        out += QByteArray::number(o.number) + " 1\n" + QByteArray::number(o.offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(size) + '\n';
    out += "/Root " + previous.root + '\n';
    out += extra;
    out += "/Prev " + previous.previousXref + '\n';
    out += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

} // namespace report
