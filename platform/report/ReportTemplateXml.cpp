/*
 * Turns attribute text of a template into numbers, colours, flags and payload bytes, and back
 * again. The parse functions for scalars take a fallback and return it for text they cannot read,
 * so a bad attribute leaves the caller's value standing. The picture and rich-text decoders return
 * empty bytes instead. The functions keep no state between calls.
 */
#include "platform/report/ReportTemplateXml.h"

#include "platform/sys/Colors.h"

#include <QRegularExpression>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>

namespace report::xml {

namespace {
constexpr unsigned kColorNone = 0x1FFFFFFF;
constexpr unsigned kColorDefault = 0x20000000;
// With a top byte of 0xFF, low parts 0 to 30 are read as system colours and 31 upwards as ARGB.
constexpr unsigned kLastSystemColor = 30;
} // namespace

namespace {

// The number as written, NaN when it is none.
double ParseFinite(const QString &text)
{
    // "12,5" becomes 12.5, but "1,234.5" turns into "1.234.5" and counts as no number.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

double ParseNumber(const QString &text, double fallback)
{
    // Nothing on a page is measured in numbers this large; beyond them a hostile file would only
    // overflow the conversions to device units.
    constexpr double kLimit = 1.0e7;
    const double v = ParseFinite(text);
    // NaN is tested first because clamp would let it through: each comparison with it is false.
    return std::isnan(v) ? fallback : std::clamp(v, -kLimit, kLimit);
}

int ParseInteger(const QString &text, int fallback)
{
    const double v = ParseFinite(text);
    if (std::isnan(v))
        return fallback;
    // Clamping comes before the cast, as converting a double outside int's range is undefined.
    // "-3.7" gives -3 and "1e12" gives 2147483647.
    return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QString FormatNumber(double value)
{
    return QString::number(value, 'g', 15);
}

QColor ParseColor(const QString &text, const QColor &fallback)
{
    bool ok = false;
    // Read in 64 bits so that both spellings of 0xFF000005 fit, the signed -16777211 and the
    // unsigned 4278190085; the cast below makes them equal.
    const qlonglong raw = text.trimmed().toLongLong(&ok);
    if (!ok)
        return fallback;
    const unsigned v = static_cast<unsigned>(raw);
    if (v == kColorNone || v == kColorDefault)
        return QColor();
    // Must precede the system colour branch, which takes the remaining values with this top byte.
    // -65536 is 0xFFFF0000, its low part exceeds 30, and so it gives red.
    if ((v & 0xFF000000u) == 0xFF000000u && (v & 0x00FFFFFFu) > kLastSystemColor)
        return QColor::fromRgb(QRgb(v));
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
    QString digits = hex;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    // The payload is the graphic's class name (one length byte, then the name: "TPngImage",
    // "TBitmap", "TJPEGImage" or a short format name such as "PNG"), possibly a 4-byte size, then
    // the picture file itself; files written without the wrapper hold the picture alone.
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("BM", 2), QByteArray("GIF8", 4)};
    qsizetype start = 0;
    const int nameLength = bytes.isEmpty() ? 0 : quint8(bytes.at(0));
    // A bare picture never passes for a name: the signatures start with 0x89, 0xFF, 'B' (66) or
    // 'G' (71), all above 63. For "TBitmap" the length byte is 7, so the search starts at 8.
    if (nameLength > 0 && nameLength < 64 && bytes.size() > nameLength + 1) {
        const QByteArray name = bytes.mid(1, nameLength);
        const bool isName = std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(quint8(c)) || c == '_'; });
        if (isName)
            start = 1 + nameLength;
    }
    qsizetype best = -1;
    for (const QByteArray &sig : signatures) {
        const qsizetype at = bytes.indexOf(sig, start);
        // Eight bytes of slack leave room for the size field, and ignore matches deep inside the
        // image data. The nearest match wins, whatever the order of the signatures.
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
        // Here the signature lands at 1 + 10 + 4 = 15, within DecodePictureData's window of 11 to
        // 19.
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
    // Drops what follows the last closing brace; without one after the start, the rest is kept
    // whole.
    qsizetype end = bytes.lastIndexOf('}');
    return end > at ? bytes.mid(at, end - at + 1) : bytes.mid(at);
}

QString EncodeRichData(const QByteArray &rtf)
{
    return QString::fromLatin1(rtf.toHex().toUpper());
}

} // namespace report::xml
