#include "platform/sheet/CompoundFile.h"

#include "platform/sheet/ByteWriter.h"

#include <QList>

namespace sheet {

namespace {

constexpr int sectorSize = 512;
constexpr quint32 idsPerSector = sectorSize / 4;
constexpr quint32 headerFatSlots = 109;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
// Streams shorter than this belong in the mini stream; the one stream is padded up to it instead.
constexpr int miniStreamCutoff = 4096;

quint32 sectorsFor(qsizetype bytes, qsizetype per)
{
    return quint32((bytes + per - 1) / per);
}

void directoryEntry(ByteWriter &out, const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    const qsizetype begin = out.size();
    out.utf16(name).u16(0);
    out.zeros(64 - (out.size() - begin));
    out.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    out.u8(type).u8(name.isEmpty() ? 0 : 1);  // colour: black
    out.u32(noStream).u32(noStream).u32(child);
    out.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
    out.u32(start).u64(size);
}

} // namespace

QByteArray BuildCompoundFile(const QString &streamName, const QByteArray &stream)
{
    QByteArray content = stream;
    if (content.size() < miniStreamCutoff)
        content.append(miniStreamCutoff - content.size(), '\0');
    const quint32 streamSectors = sectorsFor(content.size(), sectorSize);

    // The FAT must also describe its own sectors and those of the DIFAT, so grow both until the
    // counts settle.
    quint32 fatCount = 0;
    quint32 difatCount = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatCount + difatCount;
        const quint32 needFat = sectorsFor(total, idsPerSector);
        const quint32 needDifat = needFat > headerFatSlots ? sectorsFor(needFat - headerFatSlots, idsPerSector - 1) : 0;
        if (needFat == fatCount && needDifat == difatCount)
            break;
        fatCount = needFat;
        difatCount = needDifat;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatCount;

    QList<quint32> fat(qsizetype(fatCount) * idsPerSector, freeSector);
    for (quint32 s = 0; s < streamSectors; ++s)
        fat[s] = s + 1 < streamSectors ? s + 1 : endOfChain;
    fat[directorySector] = endOfChain;
    for (quint32 i = 0; i < fatCount; ++i)
        fat[firstFat + i] = fatSector;
    for (quint32 i = 0; i < difatCount; ++i)
        fat[firstDifat + i] = difatSector;

    ByteWriter out;
    out.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.zeros(16);                             // class id
    out.u16(0x003E).u16(0x0003).u16(0xFFFE);   // minor and major version, byte order
    out.u16(9).u16(6);                         // sector and mini-sector size as powers of two
    out.zeros(6);
    out.u32(0);                                // directory sector count (version 3: always 0)
    out.u32(fatCount).u32(directorySector);
    out.u32(0);                                // transaction signature
    out.u32(miniStreamCutoff);
    out.u32(endOfChain).u32(0);                // no mini FAT
    out.u32(difatCount ? firstDifat : endOfChain).u32(difatCount);
    for (quint32 i = 0; i < headerFatSlots; ++i)
        out.u32(i < fatCount ? firstFat + i : freeSector);

    out.raw(content);
    out.zeros(qsizetype(streamSectors) * sectorSize - content.size());

    directoryEntry(out, QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directoryEntry(out, streamName, 2, noStream, 0, quint32(content.size()));
    directoryEntry(out, QString(), 0, noStream, 0, 0);
    directoryEntry(out, QString(), 0, noStream, 0, 0);

    for (const quint32 id : fat)
        out.u32(id);

    for (quint32 d = 0; d < difatCount; ++d) {
        for (quint32 i = 0; i < idsPerSector - 1; ++i) {
            const quint32 fatIndex = headerFatSlots + d * (idsPerSector - 1) + i;
            out.u32(fatIndex < fatCount ? firstFat + fatIndex : freeSector);
        }
        out.u32(d + 1 < difatCount ? firstDifat + d + 1 : endOfChain);
    }
    return out.bytes();
}

} // namespace sheet
