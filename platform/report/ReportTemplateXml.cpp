#include "platform/report/ReportTemplateXml.h"

#include "platform/sys/Colors.h"

#include <QtEndian>

namespace report::xml {

namespace {
constexpr unsigned kColorNone = 0x1FFFFFFF;
constexpr unsigned kColorDefault = 0x20000000;
} // namespace

double ParseNumber(const QString &text, double fallback)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : fallback;
}

QString FormatNumber(double value)
{
    return QString::number(value, 'g', 15);
}

QColor ParseColor(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qlonglong raw = text.trimmed().toLongLong(&ok);
    if (!ok)
        return fallback;
    const unsigned v = static_cast<unsigned>(raw);
    if (v == kColorNone || v == kColorDefault)
        return QColor();
    if ((v & 0xFF000000u) == 0xFF000000u) {
        // System colours: only those a printed page can mean.
        switch (v & 0xFF) {
        case 5: return Qt::white;          // window
        case 15: return QColor(0xF0, 0xF0, 0xF0); // button face
        default: return Qt::black;         // window text and the rest
        }
    }
    return ColorFromBgr(v & 0x00FFFFFFu);
}

QString FormatColor(const QColor &color)
{
    if (!color.isValid())
        return QString::number(kColorNone);
    const unsigned v = unsigned(color.red()) | unsigned(color.green()) << 8 | unsigned(color.blue()) << 16;
    return QString::number(v);
}

bool ParseBool(const QString &text, bool fallback)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return fallback;
}

QString FormatBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QByteArray DecodePictureData(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // The payload is a class name (one length byte, then the name), possibly a 4-byte size, then the
    // picture file itself: find the file by its signature.
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("BM", 2), QByteArray("GIF8", 4)};
    qsizetype start = 0;
    if (!bytes.isEmpty() && quint8(bytes.at(0)) < 64 && bytes.size() > quint8(bytes.at(0)) + 1
        && bytes.at(1) == 'T')
        start = 1 + quint8(bytes.at(0));
    qsizetype best = -1;
    for (const QByteArray &sig : signatures) {
        const qsizetype at = bytes.indexOf(sig, start);
        if (at >= 0 && at <= start + 8 && (best < 0 || at < best))
            best = at;
    }
    return best >= 0 ? bytes.mid(best) : QByteArray();
}

QString EncodePictureData(const QByteArray &imageFile)
{
    QByteArray out;
    if (imageFile.startsWith("\xFF\xD8")) {
        const QByteArray cls("TJPEGImage");
        out.append(char(cls.size())).append(cls);
        char size[4];
        qToLittleEndian<quint32>(quint32(imageFile.size()), size);
        out.append(size, 4);
    } else if (imageFile.startsWith("BM")) {
        const QByteArray cls("TBitmap");
        out.append(char(cls.size())).append(cls);
        char size[4];
        qToLittleEndian<quint32>(quint32(imageFile.size()), size);
        out.append(size, 4);
    } else {
        const QByteArray cls("TPngImage");
        out.append(char(cls.size())).append(cls);
    }
    out.append(imageFile);
    return QString::fromLatin1(out.toHex().toUpper());
}

QByteArray DecodeRichData(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    const qsizetype at = bytes.indexOf("{\\rtf");
    if (at < 0)
        return QByteArray();
    qsizetype end = bytes.lastIndexOf('}');
    return end > at ? bytes.mid(at, end - at + 1) : bytes.mid(at);
}

QString EncodeRichData(const QByteArray &rtf)
{
    return QString::fromLatin1(rtf.toHex().toUpper());
}

} // namespace report::xml
