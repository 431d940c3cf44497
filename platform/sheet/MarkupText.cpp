/*
 * Copies a string by UTF-16 unit, keeping surrogate pairs whole and dropping what XML 1.0 forbids.
 */
#include "platform/sheet/MarkupText.h"

namespace sheet {

QString XmlSafeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A high surrogate at the very end has no partner, so it falls through to the range test
        // and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u < 0xD800)
            || (u >= 0xE000 && u < 0xFFFE);
        if (allowed)
            out += c;
    }
    return out;
}

} // namespace sheet
