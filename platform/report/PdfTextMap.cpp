/*
 * Finds the radicals that a face draws with the same glyph as characters used in the report, then
 * rewrites the PDF's /ToUnicode maps so that those glyphs read as the drawn characters. The names
 * come from the prepared report and its fonts; the maps come from the PDF bytes, where each
 * referenced stream is located, decoded and renamed. Maps that change are appended as new versions
 * of their objects, followed by one update trailer. A map that cannot be read stays as it is.
 */
#include "platform/report/PdfTextMap.h"

#include "platform/report/PdfIncrementalUpdate.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace report {

namespace {

// The radicals a face may share glyphs with: CJK Radicals Supplement and Kangxi Radicals.
bool IsRadical(char32_t c)
{
    return c >= 0x2E80 && c <= 0x2FDF;
}

// Rich text is reduced to its visible characters, so that tags and entities are not counted as
// drawn.
QString PlainTextOf(const TextItem &item)
{
    return item.richText ? QTextDocumentFragment::fromHtml(item.text).toPlainText() : item.text;
}

// Radical -> the character drawn with the same glyph, over every face the report draws with.
QHash<char16_t, char16_t> DrawnNamesOfRadicals(const PreparedReport &report)
{
    // A report of a thousand slips holds some hundred thousand texts in a handful of fonts: the
    // characters drawn are marked per font in a table of every UTF-16 code, and only the ones a
    // radical may share a glyph with (from the radicals on) are of interest.
    struct Drawn {
        QFont font;
        std::vector<bool> codes = std::vector<bool>(0x10000, false);
        bool any = false;
    };
    std::vector<Drawn> faces;
    Drawn *last = nullptr;
    for (const PreparedPage &page : report.pages) {
        for (const Item &item : page.items) {
            const auto *text = std::get_if<TextItem>(&item);
            if (!text)
                continue;
            // Neighbouring texts often share a font, so the search through faces runs only when
            // the font changes. Growing faces can move its elements and leave last dangling, which
            // is why last is set again right after the search and before it is used.
            if (!last || !(last->font == text->font)) {
                auto same = std::find_if(faces.begin(), faces.end(), [&](const Drawn &d) { return d.font == text->font; });
                if (same == faces.end()) {
                    faces.push_back({text->font});
                    same = faces.end() - 1;
                }
                last = &*same;
            }
            const QString plain = PlainTextOf(*text);
            for (const QChar c : plain) {
                const char16_t code = c.unicode();
                // Radicals the report itself drew are not marked, so they never become a
                // replacement name. Surrogates are left out because the table holds single UTF-16
                // units.
                if (code >= 0x2E80 && !c.isSurrogate() && !IsRadical(code)) {
                    last->codes[code] = true;
                    last->any = true;
                }
            }
        }
    }
    QHash<char16_t, char16_t> names;
    for (const Drawn &drawn : faces) {
        if (!drawn.any)
            continue;
        const QRawFont face = QRawFont::fromFont(drawn.font, QFontDatabase::SimplifiedChinese);
        if (!face.isValid())
            continue;
        QString radicals;
        for (char16_t radical = 0x2E80; radical <= 0x2FDF; ++radical)
            radicals.append(QChar(radical));
        const QList<quint32> radicalGlyphs = face.glyphIndexesForString(radicals);
        // The loops below pair glyph i with character i, which holds only when there is one glyph
        // for each character.
        if (radicalGlyphs.size() != radicals.size())
            continue;
        QHash<quint32, char16_t> radicalByGlyph;
        for (qsizetype i = 0; i < radicals.size(); ++i) {
            // Glyph 0 stands for a character the face lacks. Keeping it would make a missing
            // radical appear to share its glyph with any other missing character.
            if (radicalGlyphs.at(i) != 0)
                radicalByGlyph.insert(radicalGlyphs.at(i), radicals.at(i).unicode());
        }
        if (radicalByGlyph.isEmpty())
            continue;
        QString drawnText;
        // The counter is wider than 16 bits because a char16_t would wrap to 0 and never reach
        // 0x10000.
        for (char32_t code = 0x2E80; code < 0x10000; ++code) {
            if (drawn.codes[code])
                drawnText.append(QChar(char16_t(code)));
        }
        const QList<quint32> glyphs = face.glyphIndexesForString(drawnText);
        if (glyphs.size() != drawnText.size())
            continue;
        for (qsizetype i = 0; i < drawnText.size(); ++i) {
            const auto radical = radicalByGlyph.constFind(glyphs.at(i));
            // One table serves all the faces, so a later match for the same radical replaces an
            // earlier one.
            if (radical != radicalByGlyph.constEnd())
                names.insert(*radical, drawnText.at(i).unicode());
        }
    }
    return names;
}

QByteArray Hex4(char16_t code)
{
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
}

// A destination of a map entry (UTF-16BE in hex) with the radical renamed, or as it was.
QByteArray Renamed(const QByteArray &hex, const QHash<char16_t, char16_t> &names, bool &changed)
{
    // Four hex digits are one UTF-16 unit. Longer destinations, such as surrogate pairs or several
    // characters for one glyph, are passed through untouched.
    if (hex.size() != 4)
        return hex;
    bool ok = false;
    const auto code = char16_t(hex.toUInt(&ok, 16));
    if (!ok || !names.contains(code))
        return hex;
    // The flag is set here but never cleared, so a caller can pass the same one through many calls
    // and learn whether any of them renamed something.
    changed = true;
    return Hex4(names.value(code));
}

// The map with every destination renamed; ranges that map onto consecutive characters become
// explicit lists where one of them changes.
QByteArray RenamedCMap(const QByteArray &cmap, const QHash<char16_t, char16_t> &names, bool &changed)
{
    // A range's third part is either a bracketed list with a destination for each glyph or a
    // single start value, so the pattern accepts both forms.
    static const QRegularExpression rangeEntry(QStringLiteral(
        "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression charEntry(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hexToken(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    QString out;
    qsizetype at = 0;
    // The lazy match ends each section at the nearest end keyword, so several sections in one map
    // are handled separately.
    static const QRegularExpression section(QStringLiteral("begin(bfrange|bfchar)(.*?)endbf(range|char)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto sections = section.globalMatch(text); sections.hasNext();) {
        const QRegularExpressionMatch found = sections.next();
        const bool ranges = found.captured(1) == u"bfrange";
        // Copies everything up to the section's body, including the begin keyword. Text outside
        // the matched entries is carried over unchanged, which keeps the entry counts in front of
        // the keywords valid, since entries are neither added nor removed.
        out += text.mid(at, found.capturedStart(2) - at);
        const QString body = found.captured(2);
        QString newBody;
        qsizetype bodyAt = 0;
        for (auto entries = (ranges ? rangeEntry : charEntry).globalMatch(body); entries.hasNext();) {
            const QRegularExpressionMatch entry = entries.next();
            newBody += body.mid(bodyAt, entry.capturedStart() - bodyAt);
            bodyAt = entry.capturedEnd();
            if (!ranges) {
                newBody += u'<' + entry.captured(1) + QStringLiteral("> <")
                           + QString::fromLatin1(Renamed(entry.captured(2).toLatin1(), names, changed)) + u'>';
                continue;
            }
            const uint first = entry.captured(1).toUInt(nullptr, 16);
            const uint last = entry.captured(2).toUInt(nullptr, 16);
            QList<QByteArray> destinations;
            const QString target = entry.captured(3);
            if (target.startsWith(u'[')) {
                for (auto tokens = hexToken.globalMatch(target); tokens.hasNext();)
                    destinations << tokens.next().captured(1).toLatin1();
            } else {
                const QByteArray start = target.mid(1, target.size() - 2).toLatin1();
                // A start value of more than one UTF-16 unit, a reversed range or a span above
                // 0xFFFF is kept verbatim. The span limit also bounds the list built below.
                if (start.size() != 4 || last < first || last - first > 0xFFFF) {
                    newBody += entry.captured();
                    continue;
                }
                const uint code = start.toUInt(nullptr, 16);
                // Expands the range to one destination per glyph: <0010> <0012> <2F07> gives 2F07,
                // 2F08 and 2F09. If 2F08 is to be named 4EBA, the entry is written as <0010>
                // <0012> [<2F07> <4EBA> <2F09>].
                for (uint glyph = first; glyph <= last; ++glyph)
                    destinations << Hex4(char16_t(code + glyph - first));
            }
            // A flag for this entry alone, so that an unaffected range keeps its compact form even
            // when an earlier entry has already changed the map.
            bool entryChanged = false;
            QStringList renamed;
            for (const QByteArray &destination : std::as_const(destinations))
                renamed << u'<' + QString::fromLatin1(Renamed(destination, names, entryChanged)) + u'>';
            if (!entryChanged) {
                newBody += entry.captured();
                continue;
            }
            changed = true;
            newBody += u'<' + entry.captured(1) + QStringLiteral("> <") + entry.captured(2) + QStringLiteral("> [")
                       + renamed.join(u' ') + u']';
        }
        newBody += body.mid(bodyAt);
        out += newBody;
        at = found.capturedEnd(2);
    }
    out += text.mid(at);
    return out.toLatin1();
}

// The decoded data of the stream object at offset, or nothing when it cannot be read.
std::optional<QByteArray> StreamData(const QByteArray &pdf, qsizetype objectStart)
{
    const qsizetype dictionaryEnd = pdf.indexOf("stream", objectStart);
    const qsizetype objectEnd = pdf.indexOf("endobj", objectStart);
    // An endobj before the keyword means that this object has no stream and the keyword found
    // belongs to a later one.
    if (dictionaryEnd < 0 || (objectEnd >= 0 && objectEnd < dictionaryEnd))
        return std::nullopt;
    const QByteArray dictionary = pdf.mid(objectStart, dictionaryEnd - objectStart);
    static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    const QRegularExpressionMatch lengthMatch = length.match(QString::fromLatin1(dictionary));
    // A length given as a reference to another object is not followed; the second capture is how
    // such a reference is recognised.
    if (!lengthMatch.hasMatch() || !lengthMatch.captured(2).isEmpty())
        return std::nullopt;
    qsizetype dataStart = dictionaryEnd + 6;
    // The line break after the keyword is not part of the data, and /Length counts from the byte
    // behind it.
    if (pdf.mid(dataStart, 2) == "\r\n")
        dataStart += 2;
    else if (dataStart < pdf.size() && (pdf.at(dataStart) == '\n' || pdf.at(dataStart) == '\r'))
        ++dataStart;
    const qsizetype size = lengthMatch.captured(1).toLongLong();
    if (size < 0 || dataStart + size > pdf.size())
        return std::nullopt;
    const QByteArray data = pdf.mid(dataStart, size);
    if (!dictionary.contains("/Filter"))
        return data;
    // Plain Flate data is the one compressed form decoded here. /DecodeParms may call for a
    // predictor, which inflating alone would not undo.
    if (!dictionary.contains("/FlateDecode") || dictionary.contains("/DecodeParms"))
        return std::nullopt;
    // qUncompress wants the expected size in front; it grows its buffer when the guess is short.
    QByteArray framed(4, '\0');
    // Guesses eight times the compressed size plus a little: 1000 bytes announce 8064. The prefix
    // must be big-endian.
    qToBigEndian(quint32(data.size() * 8 + 64), framed.data());
    const QByteArray plain = qUncompress(framed + data);
    if (plain.isEmpty())
        return std::nullopt;
    return plain;
}

// Returns the first place where the object's header opens a line, or -1. The check of the
// preceding byte keeps object 12 from being found inside "112 0 obj".
qsizetype ObjectStart(const QByteArray &pdf, qsizetype number)
{
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    for (qsizetype at = pdf.indexOf(head); at >= 0; at = pdf.indexOf(head, at + 1)) {
        if (at == 0 || pdf.at(at - 1) == '\n' || pdf.at(at - 1) == '\r')
            return at;
    }
    return -1;
}

} // namespace

QByteArray WithDrawnTextMaps(const QByteArray &pdf, const PreparedReport &report)
{
    if (!pdf.startsWith("%PDF-1."))
        return QByteArray();
    const std::optional<PdfTrailer> trailer = ReadLastTrailer(pdf);
    if (!trailer)
        return QByteArray();
    // An empty table means that no drawn character shares a glyph with a radical, so the file need
    // not be searched at all.
    const QHash<char16_t, char16_t> names = DrawnNamesOfRadicals(report);
    if (names.isEmpty())
        return pdf;

    // A set, because several fonts may refer to the same map, which must then be restated only
    // once.
    QSet<qsizetype> maps;
    static const QRegularExpression reference(QStringLiteral("^/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    for (qsizetype at = pdf.indexOf("/ToUnicode"); at >= 0; at = pdf.indexOf("/ToUnicode", at + 1)) {
        const QRegularExpressionMatch found = reference.match(QString::fromLatin1(pdf.mid(at, 40)));
        if (found.hasMatch())
            maps.insert(found.captured(1).toLongLong());
    }

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out.append('\n');
    QList<PdfObjectOffset> restated;
    for (const qsizetype number : std::as_const(maps)) {
        // Searches and reads use pdf rather than out, so objects already appended cannot be picked
        // up as sources.
        const qsizetype start = ObjectStart(pdf, number);
        if (start < 0)
            continue;
        const std::optional<QByteArray> cmap = StreamData(pdf, start);
        if (!cmap)
            continue;
        bool changed = false;
        const QByteArray renamed = RenamedCMap(*cmap, names, changed);
        if (!changed)
            continue;
        restated.append({number, out.size()});
        // The new stream is written uncompressed and therefore without /Filter. /Length covers the
        // map alone, not the newline before endstream.
        out += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(renamed.size())
               + " >>\nstream\n" + renamed + "\nendstream\nendobj\n";
    }
    // Returns the input rather than out, which may have gained a trailing newline.
    if (restated.isEmpty())
        return pdf;
    AppendUpdateTrailer(out, restated, *trailer, trailer->size);
    return out;
}

} // namespace report
