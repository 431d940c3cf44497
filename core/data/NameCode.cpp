#include "core/data/NameCode.h"

#include <iconv.h>

#include <array>
#include <optional>

namespace {

// Level 1 (rows 16 to 55) is sorted by pinyin, so a zone-position code q = row * 100 + cell
// falls into the range of its initial letter.
struct Level1Boundary {
    int code;
    char letter;
};
constexpr std::array<Level1Boundary, 23> Level1Boundaries{{
    {1601, 'A'}, {1637, 'B'}, {1833, 'C'}, {2078, 'D'}, {2274, 'E'}, {2302, 'F'}, {2433, 'G'},
    {2594, 'H'}, {2787, 'J'}, {3106, 'K'}, {3212, 'L'}, {3472, 'M'}, {3635, 'N'}, {3722, 'O'},
    {3730, 'P'}, {3858, 'Q'}, {4027, 'R'}, {4086, 'S'}, {4390, 'T'}, {4558, 'W'}, {4684, 'X'},
    {4925, 'Y'}, {5249, 'Z'},
}};
constexpr int Level1First = 1601;
constexpr int Level1Last = 5589;
constexpr int Level2Size = 3008;

char Level1Letter(int code)
{
    char letter = 'A';
    for (const Level1Boundary &boundary : Level1Boundaries) {
        if (boundary.code > code)
            break;
        letter = boundary.letter;
    }
    return letter;
}

// One conversion descriptor per call; GBK is stateless, so characters are converted one by one.
class GbkEncoder
{
public:
    GbkEncoder() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkEncoder()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    GbkEncoder(const GbkEncoder &) = delete;
    GbkEncoder &operator=(const GbkEncoder &) = delete;

    // The GBK bytes of one character, or nothing when GBK cannot hold it.
    std::optional<QByteArray> encode(const QString &character)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        QByteArray utf8 = character.toUtf8();
        char out[8];
        char *in = utf8.data();
        size_t inLeft = size_t(utf8.size());
        char *outPtr = out;
        size_t outLeft = sizeof out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        return QByteArray(out, int(outPtr - out));
    }

private:
    iconv_t m_cd;
};

// Walks the bytes of one encoded character: a lone byte is copied, a pair of bytes from 0xA1 up is
// a GB2312 character classified by level; a pair outside both levels is copied.
QByteArray InitialsOfBytes(const QByteArray &bytes)
{
    QByteArray result;
    int i = 0;
    while (i < bytes.size()) {
        const int first = static_cast<unsigned char>(bytes[i]);
        const int second = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : -1;
        if (first < 0xA1 || second < 0xA1) {
            result.append(bytes[i]);
            ++i;
            continue;
        }
        const int zoneCode = first * 100 + second - 16160;
        const int level2Index = first * 94 + second - 20465;
        if (zoneCode >= Level1First && zoneCode <= Level1Last)
            result.append(Level1Letter(zoneCode));
        else if (level2Index >= 0 && level2Index < Level2Size)
            result.append(NameCodeLevel2Table[level2Index]);
        else
            result.append(bytes.mid(i, 2));
        i += 2;
    }
    return result;
}

} // namespace

QString GetNameCode(const QString &text)
{
    if (text.isEmpty())
        return QString();
    GbkEncoder encoder;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        const std::optional<QByteArray> bytes = encoder.encode(character);
        if (!bytes) {
            result += QLatin1Char('?');
            continue;
        }
        // The walk either turns the character into one letter or copies all of its bytes, which
        // decode back to the character itself.
        const QByteArray initials = InitialsOfBytes(*bytes);
        result += initials == *bytes ? character : QString::fromLatin1(initials);
    }
    return result;
}
