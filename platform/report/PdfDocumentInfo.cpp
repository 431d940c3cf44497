#include "platform/report/PdfDocumentInfo.h"

#include "platform/report/PdfIncrementalUpdate.h"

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

    const std::optional<PdfTrailer> trailer = ReadLastTrailer(pdf);
    if (!trailer)
        return QByteArray();
    const qsizetype infoObject = trailer->size;

    // Keep the creation date the writer stamped, so the file still tells when it was made.
    QByteArray creationDate;
    const qsizetype datePos = pdf.indexOf("/CreationDate");
    const qsizetype dateEnd = datePos < 0 ? -1 : pdf.indexOf(')', datePos);
    if (dateEnd > datePos && dateEnd < trailer->position)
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

    AppendUpdateTrailer(out, {{infoObject, infoOffset}}, *trailer, infoObject + 1,
                        "/Info " + QByteArray::number(infoObject) + " 0 R\n");
    return out;
}

} // namespace report
