#include "platform/sheet/SheetXmlScanner.h"

#include <cstring>

namespace sheet {

namespace {

// The part is read in pieces of this size.
constexpr size_t ChunkBytes = 1 << 20;
// A tag is a name and a few attributes; the longest a sheet writes, a list of ranges, stays far
// below these. A longer one is made to fill memory: a tag is held whole while it is read, and the
// name of every open element for as long as it is open.
constexpr qsizetype MaxTagBytes = qsizetype(ChunkBytes);
constexpr qsizetype MaxNameBytes = 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView LocalName(QByteArrayView name)
{
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

void AppendUtf8(std::string &out, char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Text with its references replaced and its line ends made "\n", as XML reads it.
void AppendDecoded(std::string &out, QByteArrayView raw, bool cdata)
{
    const char *p = raw.data();
    const char *end = p + raw.size();
    while (p < end) {
        const char *special = p;
        while (special < end && *special != '\r' && (cdata || *special != '&'))
            ++special;
        out.append(p, size_t(special - p));
        if (special == end)
            return;
        if (*special == '\r') {
            out += '\n';
            p = special + 1;
            if (p < end && *p == '\n')
                ++p;
            continue;
        }
        const char *semicolon = special + 1;
        while (semicolon < end && semicolon - special < 12 && *semicolon != ';')
            ++semicolon;
        const QByteArrayView entity(special + 1, semicolon < end && *semicolon == ';' ? semicolon - special - 1 : 0);
        p = semicolon < end && *semicolon == ';' ? semicolon + 1 : special + 1;
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") ? entity.sliced(2).toByteArray().toUInt(&ok, 16)
                                                      : entity.sliced(1).toByteArray().toUInt(&ok, 10);
            AppendUtf8(out, ok ? char32_t(code) : char32_t(0xFFFD));
        } else {  // no reference: the ampersand stands for itself
            out += '&';
            p = special + 1;
        }
    }
}

// Where a piece of the text data[begin, end) may end: before what the bytes after it may complete,
// a reference or a line end, and in a CDATA section the "]]>" that closes it.
qsizetype PieceEnd(const char *data, qsizetype begin, qsizetype end, bool cdata)
{
    if (cdata) {
        end = qMax(begin, end - 2);
    } else {
        for (qsizetype at = end - 1; at >= begin && end - at <= 12; --at) {
            if (data[at] == ';')
                break;
            if (data[at] == '&') {
                end = at;
                break;
            }
        }
    }
    if (end > begin && data[end - 1] == '\r')
        --end;
    return end;
}

// Characters of UTF-8 text: every byte but those that continue a character.
qint64 CountCharacters(const char *text, size_t size)
{
    qint64 count = 0;
    for (size_t i = 0; i < size; ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

} // namespace

QByteArrayView SheetXmlScanner::attribute(QByteArrayView name) const
{
    for (const auto &[key, value] : m_attributes) {
        if (key == name)
            return value;
    }
    return {};
}

QString SheetXmlScanner::attributeText(QByteArrayView name) const
{
    std::string text;
    AppendDecoded(text, attribute(name), false);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 SheetXmlScanner::appendText(std::string &out) const
{
    const size_t before = out.size();
    AppendDecoded(out, m_text, m_cdata);
    return CountCharacters(out.data() + before, out.size() - before);
}

// Where the piece of a text that goes on past the buffer ends: m_pos while less than a chunk of it
// is at hand, so that the pieces are long and the buffer stays a chunk or two.
qsizetype SheetXmlScanner::pieceEnd(bool cdata) const
{
    const qsizetype size = qsizetype(m_buffer.size());
    return size - qsizetype(ChunkBytes) >= m_pos ? PieceEnd(m_buffer.data(), m_pos, size, cdata) : m_pos;
}

void SheetXmlScanner::refill()
{
    // What is unread moves to the front; a token longer than the room left doubles the room.
    m_buffer.erase(0, size_t(m_pos));
    m_pos = 0;
    const size_t kept = m_buffer.size();
    const size_t room = qMax<size_t>(ChunkBytes, kept);
    m_buffer.resize(kept + room);
    const qint64 got = m_source(m_buffer.data() + kept, qint64(room));
    m_buffer.resize(kept + size_t(qMax<qint64>(got, 0)));
    if (got < 0)
        m_sourceFailed = true;
    if (got <= 0)
        m_atEnd = true;
}

SheetXmlScanner::Event SheetXmlScanner::next()
{
    if (m_broken)
        return Event::Broken;
    if (m_closePending) {
        m_closePending = false;
        m_stack.pop_back();
        return Event::End;
    }
    for (;;) {
        const char *data = m_buffer.data();
        const qsizetype size = qsizetype(m_buffer.size());
        // Each refill moves the buffer: every view of it is taken again after one.
        if (m_pos >= size) {
            if (!m_atEnd) {
                refill();
                continue;
            }
            if (m_sourceFailed || !m_seenRoot || !m_stack.empty() || m_section != Section::None) {
                m_broken = true;
                return Event::Broken;
            }
            return Event::Finished;
        }
        if (m_section != Section::None) {
            const bool cdata = m_section == Section::Cdata;
            const QByteArrayView close = cdata ? QByteArrayView("]]>")
                                               : m_section == Section::Comment ? QByteArrayView("-->") : QByteArrayView("?>");
            const qsizetype at = QByteArrayView(data + m_pos, size - m_pos).indexOf(close);
            const qsizetype begin = m_pos;
            qsizetype end = begin + at;  // of what the section holds in the buffer
            if (at >= 0) {
                m_pos = end + close.size();
                m_section = Section::None;
            } else if (m_atEnd) {
                m_broken = true;
                return Event::Broken;
            } else {
                // The section goes on. Its text comes in pieces as a long text does; a comment or an
                // instruction is passed over up to the bytes that may begin its close.
                end = cdata ? pieceEnd(true) : qMax(begin, size - close.size() + 1);
                m_pos = end;
            }
            if (cdata && end > begin) {
                m_text = QByteArrayView(data + begin, end - begin);
                m_cdata = true;
                return Event::Text;
            }
            if (at < 0)
                refill();
            continue;
        }
        if (data[m_pos] != '<') {
            const void *lt = std::memchr(data + m_pos, '<', size_t(size - m_pos));
            qsizetype end = lt ? static_cast<const char *>(lt) - data : size;
            if (!lt && !m_atEnd) {
                end = pieceEnd(false);  // the text may go on
                if (end == m_pos) {
                    refill();
                    continue;
                }
            }
            m_text = QByteArrayView(data + m_pos, end - m_pos);
            m_cdata = false;
            m_pos = end;
            if (m_stack.empty())
                continue;  // blanks around the root
            return Event::Text;
        }
        const QByteArrayView rest(data + m_pos, size - m_pos);
        // Tags are what a part is made of: told apart on their second byte, before anything rarer.
        const char second = rest.size() > 1 ? rest.at(1) : '\0';
        Step step = Step::Broken;
        if (second != '\0' && second != '?' && second != '!') {
            const qsizetype tagBegin = m_pos;
            step = second == '/' ? endTag() : startTag();
            const qsizetype length = step == Step::Done ? m_pos - tagBegin : rest.size();
            if (step != Step::Broken && length > MaxTagBytes)
                step = Step::Broken;
            else if (step == Step::Done)
                return m_event;
        } else if (rest.size() < 9 && !m_atEnd) {
            step = Step::NeedMore;  // "<![CDATA[" and the like are told apart on their first bytes
        } else if (rest.startsWith("<?")) {
            m_section = Section::Instruction;
            m_pos += 2;
            continue;
        } else if (rest.startsWith("<!--")) {
            m_section = Section::Comment;
            m_pos += 4;
            continue;
        } else if (rest.startsWith("<![CDATA[") && !m_stack.empty()) {
            m_section = Section::Cdata;
            m_pos += 9;
            continue;
        }
        // Else a tag past its bounds, a document type (no place in a sheet), a CDATA section outside
        // the root or a lone "<".
        if (step == Step::NeedMore && !m_atEnd) {
            refill();
            continue;
        }
        m_broken = true;
        return Event::Broken;
    }
}

SheetXmlScanner::Step SheetXmlScanner::endTag()
{
    const char *data = m_buffer.data();
    const qsizetype size = qsizetype(m_buffer.size());
    qsizetype p = m_pos + 2;
    const qsizetype begin = p;
    while (p < size && data[p] != '>' && !IsSpace(data[p]))
        ++p;
    const QByteArrayView name(data + begin, p - begin);
    while (p < size && IsSpace(data[p]))
        ++p;
    if (p >= size)
        return Step::NeedMore;
    if (data[p] != '>' || m_stack.empty() || QByteArrayView(m_stack.back()) != name)
        return Step::Broken;
    m_pos = p + 1;
    m_name = LocalName(name);
    m_stack.pop_back();
    m_event = Event::End;
    return Step::Done;
}

SheetXmlScanner::Step SheetXmlScanner::startTag()
{
    const char *data = m_buffer.data();
    const qsizetype size = qsizetype(m_buffer.size());
    qsizetype p = m_pos + 1;
    const qsizetype begin = p;
    while (p < size && data[p] != '>' && data[p] != '/' && !IsSpace(data[p]))
        ++p;
    if (p - begin > MaxNameBytes)
        return Step::Broken;
    if (p >= size)
        return Step::NeedMore;
    if (p == begin || (m_stack.empty() && m_seenRoot))
        return Step::Broken;
    const QByteArrayView name(data + begin, p - begin);
    m_attributes.clear();
    bool selfClosing = false;
    for (;;) {
        while (p < size && IsSpace(data[p]))
            ++p;
        if (p >= size)
            return Step::NeedMore;
        if (data[p] == '>') {
            ++p;
            break;
        }
        if (data[p] == '/') {
            if (p + 1 >= size)
                return Step::NeedMore;
            if (data[p + 1] != '>')
                return Step::Broken;
            p += 2;
            selfClosing = true;
            break;
        }
        const qsizetype keyBegin = p;
        while (p < size && data[p] != '=' && !IsSpace(data[p]) && data[p] != '>' && data[p] != '/')
            ++p;
        const QByteArrayView key(data + keyBegin, p - keyBegin);
        while (p < size && IsSpace(data[p]))
            ++p;
        if (p >= size)
            return Step::NeedMore;
        if (key.isEmpty() || data[p] != '=')
            return Step::Broken;
        ++p;
        while (p < size && IsSpace(data[p]))
            ++p;
        if (p >= size)
            return Step::NeedMore;
        if (data[p] != '"' && data[p] != '\'')
            return Step::Broken;
        const char quote = data[p++];
        const void *close = std::memchr(data + p, quote, size_t(size - p));
        if (!close)
            return Step::NeedMore;
        const qsizetype valueEnd = static_cast<const char *>(close) - data;
        m_attributes.emplace_back(LocalName(key), QByteArrayView(data + p, valueEnd - p));
        p = valueEnd + 1;
    }
    m_pos = p;
    m_name = LocalName(name);
    m_seenRoot = true;
    m_stack.emplace_back(name.data(), size_t(name.size()));
    if (int(m_stack.size()) > m_maxDepth)
        return Step::Broken;
    m_closePending = selfClosing;
    m_event = Event::Start;
    return Step::Done;
}

} // namespace sheet
