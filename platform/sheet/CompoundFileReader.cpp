/*
 * Copies one named stream out of the bytes of a compound document. ReadCompoundStream uses Reader
 * in a fixed order: open() checks the header and loads the sector table m_fat, and stream() needs
 * that table to walk the directory and find the entry. Streams below the size cutoff go through
 * readMini, the others straight through readChain, and both get their sectors from readSector,
 * which holds the bounds check. A failure travels up as false inside Reader and leaves it as a
 * text.
 */
#include "platform/sheet/CompoundFile.h"

#include <QList>
#include <QtEndian>

namespace sheet {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 HeaderFatSlots = 109;
constexpr int DirectoryEntrySize = 128;
constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;

QString Broken()
{
    return QStringLiteral("文件不是有效的Excel工作簿（复合文档已损坏）");
}

// Does no bounds check: the caller must already know that four bytes exist at this offset.
quint32 U32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 U16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

class Reader
{
public:
    explicit Reader(const QByteArray &file) : m_file(file) {}

    QString open()
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return Broken();
        const quint16 sectorShift = U16(m_file, 0x1E);
        const quint16 miniShift = U16(m_file, 0x20);
        if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            return Broken();
        m_sectorSize = 1 << sectorShift;
        // The header takes up one whole sector and the count below covers what follows it: 1600
        // bytes in 512-byte sectors give (1088 + 511) / 512 = 3, the last one partial.
        if (m_file.size() < m_sectorSize)
            return Broken();
        // A last sector cut short still counts: its missing bytes are refused when read.
        m_sectorCount = quint32((m_file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
        const quint32 fatCount = U32(m_file, 0x2C);
        m_directoryStart = U32(m_file, 0x30);
        m_miniCutoff = U32(m_file, 0x38);
        m_miniFatStart = U32(m_file, 0x3C);
        quint32 difatNext = U32(m_file, 0x44);
        const quint32 difatCount = U32(m_file, 0x48);
        // Neither count can exceed the sectors present; refusing that here bounds the loops and
        // the reserve below.
        if (fatCount > m_sectorCount || difatCount > m_sectorCount)
            return Broken();

        QList<quint32> fatSectors;
        for (quint32 i = 0; i < HeaderFatSlots && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << U32(m_file, 0x4C + 4 * i);
        const quint32 idsPerSector = m_sectorSize / 4;
        // Table sectors that do not fit in the header slots are listed in further sectors. The
        // last id of such a sector names the next one, so 512 bytes carry 127 ids, not 128. The
        // limit difatCount also ends a circular list.
        for (quint32 d = 0; d < difatCount && quint32(fatSectors.size()) < fatCount; ++d) {
            QByteArray sector;
            if (!readSector(difatNext, &sector))
                return Broken();
            for (quint32 i = 0; i + 1 < idsPerSector && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << U32(sector, 4 * i);
            difatNext = U32(sector, 4 * (idsPerSector - 1));
        }
        if (quint32(fatSectors.size()) != fatCount)
            return Broken();
        m_fat.reserve(qsizetype(fatCount) * idsPerSector);
        // Joining the sectors in list order makes m_fat[n] the sector that follows sector n.
        for (const quint32 s : std::as_const(fatSectors)) {
            QByteArray sector;
            if (!readSector(s, &sector))
                return Broken();
            for (quint32 i = 0; i < idsPerSector; ++i)
                m_fat << U32(sector, 4 * i);
        }
        return QString();
    }

    QString stream(const QString &name, QByteArray *out)
    {
        QByteArray directory;
        if (!readChain(m_fat, m_directoryStart, qint64(m_sectorCount) * m_sectorSize, &directory))
            return Broken();
        // The division drops an incomplete last entry, so the fixed offsets used within an entry
        // stay inside the array. Entry 0 must be the root because readMini takes the place of the
        // mini stream from it.
        const qsizetype entries = directory.size() / DirectoryEntrySize;
        if (entries == 0 || quint8(directory.at(0x42)) != RootEntry)
            return Broken();
        for (qsizetype e = 1; e < entries; ++e) {
            const qsizetype at = e * DirectoryEntrySize;
            if (quint8(directory.at(at + 0x42)) != StreamEntry)
                continue;
            const quint16 nameBytes = U16(directory, at + 0x40);
            // The length includes the closing zero: "Workbook" takes 18 bytes, and 18 / 2 - 1
            // gives its 8 characters.
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
                continue;
            const QString entryName =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(directory.constData() + at), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = U32(directory, at + 0x74);
            // Version 3 files leave the upper half of the size undefined.
            const quint32 size = U32(directory, at + 0x78);
            if (size < m_miniCutoff)
                return readMini(directory, start, size, out) ? QString() : Broken();
            // readChain also succeeds when a chain ends early, so the full length is checked here.
            return readChain(m_fat, start, size, out) && out->size() == qsizetype(size) ? QString() : Broken();
        }
        return QStringLiteral("文件不是Excel 97-2003工作簿（没有Workbook流）");
    }

private:
    bool readSector(quint32 sector, QByteArray *out) const
    {
        if (sector >= m_sectorCount)
            return false;
        // Sector 0 comes right after the header, hence the + 1: with 512-byte sectors, sector 2
        // starts at 1536.
        const qint64 at = qint64(sector + 1) * m_sectorSize;
        if (at + m_sectorSize > m_file.size())
            return false;
        *out = m_file.mid(qsizetype(at), m_sectorSize);
        return true;
    }

    // The bytes of the chain from start, at most limit of them; false for a chain that leaves the
    // table, runs in a circle or is shorter than limit when limit is meant to be reached.
    bool readChain(const QList<quint32> &table, quint32 start, qint64 limit, QByteArray *out) const
    {
        out->clear();
        quint32 sector = start;
        qint64 steps = 0;
        while (sector != EndOfChain && out->size() < limit) {
            // No chain has more sectors than the file: one that does runs in a circle.
            if (sector >= quint32(table.size()) || ++steps > qint64(m_sectorCount))
                return false;
            QByteArray bytes;
            if (!readSector(sector, &bytes))
                return false;
            out->append(bytes);
            sector = table.at(sector);
        }
        // Only whole sectors are appended: a limit of 1000 takes two of 512 bytes and cuts off 24.
        if (out->size() > limit)
            out->truncate(qsizetype(limit));
        return true;
    }

    // Small streams share one ordinary chain, which starts at the root entry, and a second table
    // links their 64-byte pieces. Both are loaded through m_fat before the pieces are followed.
    bool readMini(const QByteArray &directory, quint32 start, quint32 size, QByteArray *out) const
    {
        const quint32 rootStart = U32(directory, 0x74);
        const quint32 rootSize = U32(directory, 0x78);
        QByteArray miniStream;
        if (!readChain(m_fat, rootStart, rootSize, &miniStream))
            return false;
        QByteArray miniFatBytes;
        if (!readChain(m_fat, m_miniFatStart, qint64(m_sectorCount) * m_sectorSize, &miniFatBytes))
            return false;
        QList<quint32> miniFat;
        miniFat.reserve(miniFatBytes.size() / 4);
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat << U32(miniFatBytes, i);
        out->clear();
        quint32 sector = start;
        qint64 steps = 0;
        constexpr int miniSize = 64;
        // An end mark met before size bytes are gathered lies past the table too, so a short chain
        // fails. Size 0 skips the loop and gives an empty stream.
        while (out->size() < qsizetype(size)) {
            if (sector >= quint32(miniFat.size()) || ++steps > miniFat.size())
                return false;
            const qint64 at = qint64(sector) * miniSize;
            if (at + miniSize > miniStream.size())
                return false;
            out->append(miniStream.constData() + at, miniSize);
            sector = miniFat.at(sector);
        }
        out->truncate(qsizetype(size));
        return true;
    }

    // A reference, not a copy: the array must outlive the Reader.
    const QByteArray &m_file;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_directoryStart = EndOfChain;
    quint32 m_miniCutoff = 4096;
    quint32 m_miniFatStart = EndOfChain;
    QList<quint32> m_fat;
};

} // namespace

QString ReadCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream)
{
    // After a failure in stream() the output may hold partial data, so only an empty return text
    // makes it valid.
    stream->clear();
    Reader reader(file);
    if (QString failure = reader.open(); !failure.isEmpty())
        return failure;
    return reader.stream(name, stream);
}

} // namespace sheet
