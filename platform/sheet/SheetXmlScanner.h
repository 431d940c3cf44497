#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sheet {

// A pull reader of an XML part on its UTF-8 bytes, for the worksheet and its shared strings: a sheet
// holds a million cells, and a general XML reader spends most of its time on what a cell does not
// need (turning every byte into UTF-16, keeping namespaces). The part is read piece by piece from its source, so
// the unpacked part is never held whole: texts and CDATA sections come in pieces, comments and
// processing instructions are passed over as they come. What the cells depend on is still checked:
// tags must nest and close, nesting stays within maxDepth, a tag within a megabyte and a name within
// a kilobyte, and a document type declaration (the way to entity bombs) is refused. Names are local
// names: "x:c" is "c".
class SheetXmlScanner
{
public:
    enum class Event { Start, End, Text, Finished, Broken };
    // Fills buffer with up to capacity further bytes: how many, 0 at the end, -1 when the source failed.
    using Source = std::function<qint64(char *buffer, qint64 capacity)>;

    SheetXmlScanner(Source source, int maxDepth) : m_source(std::move(source)), m_maxDepth(maxDepth) {}

    Event next();

    // The element that just started or ended. Like every view handed out, valid until the next call.
    QByteArrayView name() const { return m_name; }
    // An attribute of the element that just started, by local name; empty when it has none.
    QByteArrayView attribute(QByteArrayView name) const;
    // The same with its character and entity references replaced.
    QString attributeText(QByteArrayView name) const;
    // The depth of the element that just started, or of the one a text lies in (the root is 1).
    int depth() const { return int(m_stack.size()); }
    // Appends the text just read, its character and entity references replaced, and says how many
    // characters it appended. A long text comes as several Text events in a row, the whole of it
    // when they are appended one after the other.
    qint64 appendText(std::string &out) const;
    // The source failed, as opposed to the bytes being no well-formed part.
    bool sourceFailed() const { return m_sourceFailed; }

private:
    enum class Step { Done, NeedMore, Broken };

    Step startTag();
    Step endTag();
    qsizetype pieceEnd(bool cdata) const;
    void refill();

    Source m_source;
    const int m_maxDepth;
    std::string m_buffer;
    qsizetype m_pos = 0;         // the next unread byte of m_buffer
    bool m_atEnd = false;        // the source has no more bytes
    bool m_broken = false;
    bool m_sourceFailed = false;
    bool m_closePending = false; // a self-closing element ends at the next call
    bool m_seenRoot = false;
    bool m_cdata = false;
    // A section whose end the scanner looks for, read or passed over in pieces.
    enum class Section { None, Cdata, Comment, Instruction } m_section = Section::None;
    Event m_event = Event::Start;
    QByteArrayView m_name;
    QByteArrayView m_text;
    std::vector<std::string> m_stack;  // names are short: no allocation of their own
    std::vector<std::pair<QByteArrayView, QByteArrayView>> m_attributes;
};

} // namespace sheet
