#include "platform/report/PdfDocumentInfo.h"

#include <QRegularExpression>

namespace report {

namespace {

// A PDF text string: UTF-16BE with byte-order mark, in hex, so any character survives.
QByteArray PdfTextString(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

} // namespace

QByteArray WithDocumentInfo(const QByteArray &pdf, const PdfDocumentInfo &info)
{
    if (!pdf.startsWith("%PDF-1."))
        return QByteArray();

    const qsizetype startXrefPos = pdf.lastIndexOf("startxref");
    if (startXrefPos < 0)
        return QByteArray();
    const QRegularExpression numberAfter(QStringLiteral("^startxref\\s+(\\d+)"));
    const auto prevMatch = numberAfter.match(QString::fromLatin1(pdf.mid(startXrefPos, 40)));
    if (!prevMatch.hasMatch())
        return QByteArray();
    const QByteArray previousXref = prevMatch.captured(1).toLatin1();

    const qsizetype trailerPos = pdf.lastIndexOf("trailer", startXrefPos);
    if (trailerPos < 0)
        return QByteArray();
    const QString trailer = QString::fromLatin1(pdf.mid(trailerPos, startXrefPos - trailerPos));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (!size.hasMatch() || !root.hasMatch())
        return QByteArray();
    const qsizetype infoObject = size.captured(1).toLongLong();

    // Keep the creation date the writer stamped, so the file still tells when it was made.
    QByteArray creationDate;
    const qsizetype datePos = pdf.indexOf("/CreationDate");
    const qsizetype dateEnd = datePos < 0 ? -1 : pdf.indexOf(')', datePos);
    if (dateEnd > datePos && dateEnd < trailerPos)
        creationDate = pdf.mid(datePos, dateEnd + 1 - datePos) + '\n';

    QByteArray out = pdf;
    out.replace(5, 3, "1.7");  // the header "%PDF-1.x" keeps its length, so no offset moves
    if (!out.endsWith('\n'))
        out.append('\n');

    const qsizetype infoOffset = out.size();
    out += QByteArray::number(infoObject) + " 0 obj\n<<\n";
    out += "/Author " + PdfTextString(info.author) + '\n';
    out += "/Creator " + PdfTextString(info.creator) + '\n';
    out += "/Producer " + PdfTextString(info.producer) + '\n';
    out += "/Subject " + PdfTextString(info.subject) + '\n';
    out += creationDate;
    out += ">>\nendobj\n";

    const qsizetype xrefOffset = out.size();
    out += "xref\n" + QByteArray::number(infoObject) + " 1\n";
    out += QByteArray::number(infoOffset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(infoObject + 1) + '\n';
    out += "/Root " + root.captured(1).toLatin1() + '\n';
    out += "/Info " + QByteArray::number(infoObject) + " 0 R\n";
    out += "/Prev " + previousXref + '\n';
    out += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace report
