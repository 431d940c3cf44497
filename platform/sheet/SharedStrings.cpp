/*
 * Reads the shared strings from scanner events into one UTF-8 buffer and hands them out by index.
 * read() tracks the depth at which the current string, text and phonetic guide opened, with 0
 * meaning none is open. Each closed string records its end offset, from which at() cuts the string
 * and caches it.
 */
#include "platform/sheet/SharedStrings.h"

#include "platform/sheet/SheetXmlScanner.h"
#include "platform/sheet/WorkbookReader.h"

namespace sheet {

QString SharedStrings::tooLarge()
{
    return QStringLiteral("工作簿的共享字符串过多：最多%1个、共%2个字符").arg(ReadMaxSharedStrings).arg(ReadMaxTextCharacters);
}

// A string (<si>) shows the texts of its <t> elements joined, those of a rich text's runs too;
// phonetic guides (<rPh>) are no part of it.
SharedStrings::Result SharedStrings::read(SheetXmlScanner &xml)
{
    int stringDepth = 0;
    int textDepth = 0;
    int phoneticDepth = 0;
    for (;;) {
        switch (xml.next()) {
        case SheetXmlScanner::Event::Finished:
            return Result::Read;
        case SheetXmlScanner::Event::Broken:
            return Result::Broken;
        case SheetXmlScanner::Event::Text:
            // Only text directly inside the open <t> counts; a long one arrives in several events,
            // each appended in turn.
            if (textDepth > 0 && phoneticDepth == 0 && xml.depth() == textDepth) {
                m_characters += xml.appendText(m_text);
                if (m_characters > ReadMaxTextCharacters)
                    return Result::TooLarge;
            }
            break;
        case SheetXmlScanner::Event::Start: {
            const QByteArrayView name = xml.name();
            if (stringDepth == 0) {
                if (name == "si") {
                    // Checked before a string opens, so a table of exactly the limit is still
                    // read.
                    if (qint64(m_ends.size()) >= ReadMaxSharedStrings)
                        return Result::TooLarge;
                    stringDepth = xml.depth();
                }
            } else if (phoneticDepth == 0 && name == "rPh") {
                phoneticDepth = xml.depth();
            } else if (phoneticDepth == 0 && textDepth == 0 && name == "t") {
                textDepth = xml.depth();
            }
            break;
        }
        case SheetXmlScanner::Event::End: {
            // The scanner has already left the element when it reports its end, so the element's
            // own depth is one more.
            const int depth = xml.depth() + 1;
            if (depth == textDepth)
                textDepth = 0;
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            if (depth == stringDepth) {
                stringDepth = 0;
                // An empty string is recorded too, repeating the previous end; skipping it would
                // shift every later index.
                m_ends.push_back(quint32(m_text.size()));
            }
            break;
        }
        }
    }
}

QString SharedStrings::at(qint64 index)
{
    if (index < 0 || index >= qint64(m_ends.size()))
        return QString();
    const auto shown = m_shown.constFind(quint32(index));
    if (shown != m_shown.constEnd())
        return *shown;
    // A string begins where the one before it ends: for "ab", "" and "cde" the ends are 2, 2 and
    // 5, so index 2 covers bytes 2 to 5.
    const quint32 begin = index == 0 ? 0 : m_ends[size_t(index - 1)];
    const QString text = QString::fromUtf8(m_text.data() + begin, qsizetype(m_ends[size_t(index)] - begin));
    m_shown.insert(quint32(index), text);
    return text;
}

} // namespace sheet
