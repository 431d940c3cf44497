#include "platform/report/TemplateText.h"

#include <QRegularExpression>
#include <iconv.h>

namespace report {

namespace {

// Converts with iconv; false when the code page is unknown or the bytes do not belong to it.
bool ConvertToUtf8(const QByteArray &bytes, const char *codePage, QByteArray &out)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == iconv_t(-1))
        return false;
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return false;
    out.truncate(out.size() - qsizetype(outLeft));
    return true;
}

// The length of the UTF-8 sequence starting at i, or 0 when the bytes there are not one.
int Utf8SequenceLength(const QByteArray &d, qsizetype i)
{
    const auto b = [&](qsizetype k) { return quint8(d.at(k)); };
    const quint8 c = b(i);
    int n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (n <= 1 || i + n > d.size())
        return n == 1 ? 1 : 0;
    for (int k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0) || (c == 0xF0 && b(i + 1) < 0x90)
        || (c == 0xF4 && b(i + 1) >= 0x90))
        return 0;
    return n;
}

} // namespace

QString DecodeTemplateText(const QByteArray &data, QString *error)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const auto m = declaration.match(QString::fromLatin1(data.left(200)));
    const QString declared = m.hasMatch() ? m.captured(1) : QString();
    if (!declared.isEmpty() && declared.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0
        && declared.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0) {
        QByteArray utf8;
        if (!ConvertToUtf8(data, declared.toLatin1().constData(), utf8)) {
            *error = QStringLiteral("模板文件的编码“%1”无法识别").arg(declared);
            return QString();
        }
        // The text is decoded now: the reader must not decode it a second time.
        QString text = QString::fromUtf8(utf8);
        const qsizetype at = text.indexOf(declared);
        if (at >= 0 && at < 200)
            text.replace(at, declared.size(), QStringLiteral("utf-8"));
        return text;
    }

    QByteArray utf8;
    utf8.reserve(data.size());
    qsizetype i = 0;
    while (i < data.size()) {
        const int n = Utf8SequenceLength(data, i);
        if (n > 0) {
            utf8.append(data.constData() + i, n);
            i += n;
            continue;
        }
        qsizetype end = i + 1;
        while (end < data.size() && Utf8SequenceLength(data, end) == 0)
            ++end;
        QByteArray run;
        if (!ConvertToUtf8(data.mid(i, end - i), "CP1251", run))
            run = QByteArrayLiteral("\xEF\xBF\xBD"); // the replacement character
        utf8.append(run);
        i = end;
    }
    return QString::fromUtf8(utf8);
}

} // namespace report
