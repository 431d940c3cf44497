/*
 * Builds a byte buffer by appending at its end, with multi-byte numbers in little-endian order on
 * any host. Each append returns the writer, so a record can be written as one chain of calls.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace sheet {

// Appends little-endian numbers and UTF-16 text, as the binary Office formats store them.
class ByteWriter
{
public:
    QByteArray &bytes() { return m_bytes; }
    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

    ByteWriter &u8(quint8 v) { m_bytes.append(char(v)); return *this; }
    ByteWriter &u16(quint16 v) { return put(qToLittleEndian(v)); }
    ByteWriter &u32(quint32 v) { return put(qToLittleEndian(v)); }
    ByteWriter &u64(quint64 v) { return put(qToLittleEndian(v)); }
    // Appends the bit pattern of the double unchanged, so 1.0 becomes 00 00 00 00 00 00 F0 3F.
    ByteWriter &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u64(bits);
    }
    ByteWriter &raw(const QByteArray &v) { m_bytes.append(v); return *this; }
    ByteWriter &zeros(qsizetype count) { m_bytes.append(count, '\0'); return *this; }
    // Writes neither a length nor a terminator; a caller whose format needs one appends it.
    ByteWriter &utf16(QStringView text)
    {
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // Overwrites four bytes in place, so they must already be written: at + 4 may not exceed
    // size().
    void patchU32(qsizetype at, quint32 v) { qToLittleEndian(v, m_bytes.data() + at); }

private:
    template <typename T>
    ByteWriter &put(T v)
    {
        m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }

    QByteArray m_bytes;
};

} // namespace sheet
