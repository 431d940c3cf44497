/*
 * Converts RTF to simple HTML and escapes plain text for use inside RTF. The reader goes through
 * the bytes once, keeping a stack of formatting states that grows at each opening brace and
 * shrinks at each closing one. Visible characters end up in text(), which wraps runs of equal
 * style in spans. Bytes written as hex escapes wait in m_bytes until flushBytes decodes them
 * together, so they have to be flushed before the formatting or the group changes.
 */
#include "platform/report/RendererRtf.h"

#include "platform/report/Fonts.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>

namespace report {

namespace {

// The formatting of one brace level, copied when a group opens and dropped when it closes. The
// starting values of halfPoints, color and font mean "not set", and styleOf writes nothing for
// them.
struct RtfState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;
    int color = 0;
    int font = -1;
    bool skip = false;        // inside a destination that is not shown
    int unicodeSkip = 1;
    bool operator==(const RtfState &) const = default;
};

// Keeps a reference to the source, which must outlive the reader. One reader serves one html()
// call, because position and output are not reset.
class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf) : m_src(rtf) {}

    QString html()
    {
        // This bottom state is never removed, so m_states.last() stays valid even with more
        // closing than opening braces.
        m_states << RtfState();
        while (m_pos < m_src.size()) {
            const char c = m_src.at(m_pos);
            if (c == '{') {
                flushBytes();
                m_states << m_states.last();
                ++m_pos;
                // A group starting with \* is a destination that readers may ignore, and here its
                // content is hidden. Groups nested in it inherit skip through the copied state.
                if (m_src.mid(m_pos, 2) == "\\*")
                    m_states.last().skip = true;
            } else if (c == '}') {
                // Waiting bytes belong to the group that is closing, so they are written before
                // its state goes.
                flushBytes();
                // The table ends with the group that opened it, not with a group inside. In
                // {\rtf1{\fonttbl{\f0 Arial;}}} the table is noted at depth 3; the brace after
                // Arial closes depth 4 and leaves it open.
                if (m_inFontTable == int(m_states.size()))
                    m_inFontTable = 0;
                if (m_inColorTable == int(m_states.size()))
                    finishColorTable();
                if (m_states.size() > 1)
                    m_states.removeLast();
                ++m_pos;
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source carry no meaning; \par and \line make the visible
                // ones.
                ++m_pos;
            } else {
                if (m_inColorTable && c == ';') {
                    // An entry without any colour word is stored as an invalid colour to keep the
                    // numbering. {\colortbl;\red255\green0\blue0;} gives an invalid entry 0 and
                    // red as entry 1.
                    m_colors << (m_colorSet ? QColor(m_r, m_g, m_b) : QColor());
                    m_colorSet = false;
                    m_r = m_g = m_b = 0;
                } else if (m_inFontTable) {
                    if (c == ';') {
                        m_fonts.insert(m_currentFont, m_fontName.trimmed());
                        m_fontName.clear();
                    } else {
                        m_fontName += QLatin1Char(c);
                    }
                } else {
                    flushBytes();
                    text(QString(QLatin1Char(c)));
                }
                ++m_pos;
            }
        }
        flushBytes();
        closeSpan();
        // The opening tag of the first paragraph is added last, since its alignment becomes known
        // only during reading.
        return QStringLiteral("<p style=\"margin:0\"%1>").arg(m_firstAlign) + m_out + QStringLiteral("</p>");
    }

private:
    void finishColorTable() { m_inColorTable = 0; }

    void controlWord()
    {
        ++m_pos; // backslash
        if (m_pos >= m_src.size())
            return;
        const char c = m_src.at(m_pos);
        if (c == '\\' || c == '{' || c == '}') {
            flushBytes();
            text(QString(QLatin1Char(c)));
            ++m_pos;
            return;
        }
        if (c == '\'') {
            const QByteArray hex = m_src.mid(m_pos + 1, 2);
            m_pos += 3;
            if (m_skipFallback > 0) {
                --m_skipFallback;
                return;
            }
            // Not decoded yet, since a character may take several escapes: in code page 936,
            // \'d6\'d0 is the single character 中.
            m_bytes.append(char(hex.toInt(nullptr, 16)));
            return;
        }
        if (c == '*') {
            ++m_pos;
            return;
        }
        if (c == '~') {
            text(QStringLiteral("\u00A0"));
            ++m_pos;
            return;
        }
        QByteArray word;
        while (m_pos < m_src.size() && std::isalpha(static_cast<unsigned char>(m_src.at(m_pos))))
            word += m_src.at(m_pos++);
        QByteArray number;
        if (m_pos < m_src.size() && (m_src.at(m_pos) == '-' || std::isdigit(static_cast<unsigned char>(m_src.at(m_pos))))) {
            number += m_src.at(m_pos++);
            while (m_pos < m_src.size() && std::isdigit(static_cast<unsigned char>(m_src.at(m_pos))))
                number += m_src.at(m_pos++);
        }
        // One space ends the control word and is not text; a second one would be.
        if (m_pos < m_src.size() && m_src.at(m_pos) == ' ')
            ++m_pos;
        const bool hasNumber = !number.isEmpty();
        const int n = number.toInt();
        RtfState &s = m_states.last();
        if (word != "u")
            flushBytes();

        if (word == "fonttbl") {
            m_inFontTable = int(m_states.size());
            s.skip = true;
        } else if (word == "colortbl") {
            m_inColorTable = int(m_states.size());
            s.skip = true;
        } else if (word == "stylesheet" || word == "info" || word == "pict" || word == "object" || word == "header"
                   || word == "footer" || word == "listtable" || word == "listoverridetable" || word == "generator") {
            s.skip = true;
        } else if (m_inFontTable && word == "f") {
            // In the font table \f names the entry being defined. This test has to come before the
            // later one for \f, which picks the font of the text.
            m_currentFont = n;
            m_fontName.clear();
        } else if (m_inColorTable) {
            if (word == "red") { m_r = n; m_colorSet = true; }
            else if (word == "green") { m_g = n; m_colorSet = true; }
            else if (word == "blue") { m_b = n; m_colorSet = true; }
        } else if (word == "ansicpg") {
            m_codePage = n;
        } else if (word == "par" || word == "line") {
            if (!s.skip)
                paragraph(word == "par");
        } else if (word == "pard") {
            m_align.clear();
        } else if (word == "qc") {
            m_align = QStringLiteral(" align=\"center\"");
        } else if (word == "qr") {
            m_align = QStringLiteral(" align=\"right\"");
        } else if (word == "qj") {
            m_align = QStringLiteral(" align=\"justify\"");
        } else if (word == "ql") {
            m_align.clear();
        } else if (word == "tab") {
            text(QStringLiteral("\t"));
        } else if (word == "b") {
            // A bare \b switches bold on and \b0 switches it off; italic and underline work alike.
            s.bold = !hasNumber || n != 0;
        } else if (word == "i") {
            s.italic = !hasNumber || n != 0;
        } else if (word == "ul") {
            s.underline = !hasNumber || n != 0;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "plain") {
            // \plain resets the character formatting only. Losing skip would make hidden text
            // appear, and losing unicodeSkip would miscount fallback characters.
            const bool skip = s.skip;
            const int uc = s.unicodeSkip;
            s = RtfState();
            s.skip = skip;
            s.unicodeSkip = uc;
        } else if (word == "fs") {
            s.halfPoints = n;
        } else if (word == "cf") {
            s.color = n;
        } else if (word == "f") {
            s.font = n;
        } else if (word == "uc") {
            s.unicodeSkip = n;
        } else if (word == "u") {
            flushBytes();
            text(QString(QChar(ushort(n < 0 ? n + 65536 : n))));
            m_skipFallback = s.unicodeSkip;
            // Skip the fallback characters that follow (plain characters here; \'hh handled above).
            while (m_skipFallback > 0 && m_pos < m_src.size() && m_src.at(m_pos) != '\\' && m_src.at(m_pos) != '{'
                   && m_src.at(m_pos) != '}') {
                ++m_pos;
                --m_skipFallback;
            }
        }
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        QString decoded;
        // Code pages not listed here are read as windows-1252.
        const char *encoding = m_codePage == 936 ? "GBK" : m_codePage == 950 ? "Big5" : m_codePage == 65001 ? "UTF-8" : "windows-1252";
        QStringDecoder decoder(encoding);
        // Which converters exist depends on the Qt build; Latin-1 as the fallback still gives one
        // character for each byte.
        if (decoder.isValid())
            decoded = decoder.decode(bytes);
        else
            decoded = QString::fromLatin1(bytes);
        text(decoded);
    }

    QString styleOf(const RtfState &s) const
    {
        QString css;
        if (s.bold)
            css += QStringLiteral("font-weight:bold;");
        if (s.italic)
            css += QStringLiteral("font-style:italic;");
        if (s.underline)
            css += QStringLiteral("text-decoration:underline;");
        // \fs counts half points, so \fs21 becomes 10.5pt.
        if (s.halfPoints > 0)
            css += QStringLiteral("font-size:%1pt;").arg(s.halfPoints / 2.0);
        // Index 0, indexes beyond the table and invalid entries leave the colour to the
        // surrounding text.
        if (s.color > 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
            css += QStringLiteral("color:%1;").arg(m_colors.at(s.color).name());
        if (s.font >= 0 && m_fonts.contains(s.font))
            css += QStringLiteral("font-family:'%1';").arg(SubstituteFontFamily(m_fonts.value(s.font)).toHtmlEscaped());
        return css;
    }

    void closeSpan()
    {
        if (m_spanOpen)
            m_out += QStringLiteral("</span>");
        m_spanOpen = false;
    }

    void text(const QString &t)
    {
        const RtfState &s = m_states.last();
        if (s.skip || m_inFontTable || m_inColorTable)
            return;
        if (!m_started) {
            m_firstAlign = m_align;
            m_started = true;
        }
        const QString css = styleOf(s);
        // Plain characters arrive one at a time, so the open span is kept while the style stays
        // the same; otherwise each would get its own.
        if (!m_spanOpen || css != m_spanStyle) {
            closeSpan();
            m_out += QStringLiteral("<span style=\"%1\">").arg(css);
            m_spanOpen = true;
            m_spanStyle = css;
        }
        QString escaped = t.toHtmlEscaped();
        // HTML would collapse a tab. The replacement follows the escaping, which would otherwise
        // turn its ampersands into visible text.
        escaped.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
        m_out += escaped;
    }

    void paragraph(bool newParagraph)
    {
        // A span may not reach across a paragraph end; the next text opens a new one.
        closeSpan();
        if (newParagraph) {
            if (!m_started) {
                m_firstAlign = m_align;
                m_started = true;
            }
            m_out += QStringLiteral("</p><p style=\"margin:0\"%1>").arg(m_align);
        } else {
            m_out += QStringLiteral("<br/>");
        }
    }

    const QByteArray &m_src;
    int m_pos = 0;
    QList<RtfState> m_states;
    QByteArray m_bytes;
    int m_codePage = 1252;
    int m_skipFallback = 0;
    // Both table fields hold the stack depth at which the table began. Depth is at least 1, so 0
    // means outside.
    int m_inFontTable = 0;
    int m_inColorTable = 0;
    int m_currentFont = 0;
    QString m_fontName;
    QHash<int, QString> m_fonts;
    QList<QColor> m_colors;
    bool m_colorSet = false;
    int m_r = 0, m_g = 0, m_b = 0;
    QString m_align;
    QString m_firstAlign;
    bool m_started = false;
    QString m_out;
    bool m_spanOpen = false;
    QString m_spanStyle;
};

} // namespace

// Input that does not start as RTF, leading white space aside, is taken as UTF-8 plain text, with
// its markup characters escaped and its line breaks kept.
QString RtfToHtml(const QByteArray &rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return QString::fromUtf8(rtf).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return RtfReader(rtf).html();
}

// Returns only the escaped text, without an RTF header, for placing inside a document.
QString EscapeRtf(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            // The space ends the control word; without it a following letter would become part of
            // the name.
            out += QStringLiteral("\\line ");
        } else if (c.unicode() >= 128) {
            // The number is signed as RTF wants it, so 65533 is written as -3. The question mark
            // is the one fallback character that readers skip by default. A character beyond 65535
            // is written as its two surrogates.
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace report
