/*
 * Pairs the page objects of a PDF with the given sizes in file order and appends a copy of each
 * with an exact /MediaBox. A copy keeps its object number, so the new cross-reference section
 * makes it replace the original. The first page that cannot be found or parsed ends the whole run
 * with an empty array.
 */
#include "platform/report/PdfPageBoxes.h"

#include "platform/report/PdfIncrementalUpdate.h"

#include <QRegularExpression>

namespace report {

namespace {

QByteArray PointText(double points)
{
    return QByteArray::number(points, 'f', 4);
}

} // namespace

QByteArray WithExactPageSizes(const QByteArray &pdf, const QList<QSizeF> &paperMm)
{
    const std::optional<PdfTrailer> trailer = ReadLastTrailer(pdf);
    if (!trailer)
        return QByteArray();

    static const QRegularExpression header(QStringLiteral("(\\d+) 0 obj\\s*$"));
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out.append('\n');
    QList<PdfObjectOffset> restated;
    qsizetype at = 0;
    for (const QSizeF &mm : paperMm) {
        // The newline in the pattern keeps /Type /Pages, the page tree node, from matching.
        const qsizetype type = pdf.indexOf("/Type /Page\n", at);
        if (type < 0)
            return QByteArray();
        const qsizetype objStart = pdf.lastIndexOf(" 0 obj", type);
        const qsizetype lineStart = objStart < 0 ? -1 : pdf.lastIndexOf('\n', objStart) + 1;
        const qsizetype end = pdf.indexOf("endobj", type);
        if (objStart < 0 || end < 0)
            return QByteArray();
        QString object = QString::fromLatin1(pdf.mid(lineStart, end + 6 - lineStart));
        const auto number = header.match(object.section(QLatin1Char('\n'), 0, 0));
        const auto box = mediaBox.match(object);
        if (!number.hasMatch() || !box.hasMatch())
            return QByteArray();
        const double top = box.captured(2).toDouble();
        // A4 height, 297 mm, becomes 841.8898 points; with an old top of 842 the new bottom is
        // 0.1102.
        const double width = mm.width() / 25.4 * 72, height = mm.height() / 25.4 * 72;
        object.replace(box.capturedStart(), box.capturedLength(),
                       QStringLiteral("/MediaBox [0 %1 %2 %3]")
                           .arg(QString::fromLatin1(PointText(top - height)), QString::fromLatin1(PointText(width)),
                                QString::fromLatin1(PointText(top))));
        // The offset is where the copy is about to start, so it must be recorded before appending.
        restated.append({qsizetype(number.captured(1).toLongLong()), out.size()});
        out += object.toLatin1() + '\n';
        at = end;
    }
    // No object number is new, so /Size stays the same.
    AppendUpdateTrailer(out, restated, *trailer, trailer->size);
    return out;
}

} // namespace report
