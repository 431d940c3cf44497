#include "platform/report/PdfPageBoxes.h"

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
    const qsizetype startXrefPos = pdf.lastIndexOf("startxref");
    const qsizetype trailerPos = startXrefPos < 0 ? -1 : pdf.lastIndexOf("trailer", startXrefPos);
    if (trailerPos < 0)
        return QByteArray();
    const auto previous = QRegularExpression(QStringLiteral("^startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startXrefPos, 40)));
    const QString trailer = QString::fromLatin1(pdf.mid(trailerPos, startXrefPos - trailerPos));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    if (!previous.hasMatch() || !size.hasMatch() || !root.hasMatch())
        return QByteArray();

    static const QRegularExpression header(QStringLiteral("(\\d+) 0 obj\\s*$"));
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out.append('\n');
    QByteArray xref = "xref\n";
    qsizetype at = 0;
    for (const QSizeF &mm : paperMm) {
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
        const double width = mm.width() / 25.4 * 72, height = mm.height() / 25.4 * 72;
        object.replace(box.capturedStart(), box.capturedLength(),
                       QStringLiteral("/MediaBox [0 %1 %2 %3]")
                           .arg(QString::fromLatin1(PointText(top - height)), QString::fromLatin1(PointText(width)),
                                QString::fromLatin1(PointText(top))));
        xref += number.captured(1).toLatin1() + " 1\n" + QByteArray::number(out.size()).rightJustified(10, '0') + " 00000 n \n";
        out += object.toLatin1() + '\n';
        at = end;
    }
    const qsizetype xrefOffset = out.size();
    out += xref;
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + '\n';
    out += "/Root " + root.captured(1).toLatin1() + '\n';
    out += "/Prev " + previous.captured(1).toLatin1() + '\n';
    out += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace report
