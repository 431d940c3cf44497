// Feeds the workbook reader damaged workbooks of both kinds, made by mutating seeds: the program's
// own .xls and .xlsx of a sheet with every kind of cell, and any workbooks named on the command
// line. Each input is written to OUT/current.xls or OUT/current.xlsx before it is read, so that
// the input that made the sanitizers stop the run is left there. Every read must end with cells
// or a reason; how long it ran and how many inputs it read is printed at the end.
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <random>

namespace {

// For an .xlsx both forms are filled, so main can damage either the package itself or one part
// inside it. With parts empty, as for .xls, only the raw bytes are used.
struct Seed {
    QString extension;
    QByteArray bytes;                         // .xls, or an .xlsx taken as raw bytes
    QList<std::pair<QByteArray, QByteArray>> parts;  // .xlsx: name and content of every part
};

// An unreadable file and an empty one both give an empty array, and main drops such a seed.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns an empty list when the archive does not open; an entry that cannot be examined or opened
// is left out and the rest are kept.
QList<std::pair<QByteArray, QByteArray>> UnzipParts(const QString &path)
{
    QList<std::pair<QByteArray, QByteArray>> parts;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return parts;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        // zip_fread writes straight into this buffer, so it needs the full uncompressed size
        // beforehand.
        QByteArray data(qsizetype(stat.size), '\0');
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        parts.append({QByteArray(stat.name), data});
    }
    zip_discard(archive);
    return parts;
}

// Rebuilds a package from its parts. libzip reads the buffers only when the archive is closed, so
// parts must stay alive and unchanged until zip_close returns.
bool ZipParts(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    int error = 0;
    // ZIP_TRUNCATE drops the entries of the previous input, which lies under the same name.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, data] : parts) {
        // The final 0 leaves the buffer's ownership with the QByteArray; libzip will not free it.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE) < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it has
            // to be released here.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The file is written at this point, so a full disk or an unwritable path shows up in this
    // result.
    return zip_close(archive) == 0;
}

sheet::Sheet SampleSheet()
{
    sheet::Sheet table;
    table.name = QStringLiteral("数据");
    const auto cell = [](const QVariant &value, const QString &format = {}) {
        sheet::Cell c;
        c.value = value;
        c.numberFormat = format;
        return c;
    };
    table.rows << QList<sheet::Cell>{cell(QStringLiteral("编号")), cell(QStringLiteral("金额")), cell(QStringLiteral("日期")),
                                     cell(QStringLiteral("真假")), cell(QStringLiteral("备注"))};
    // The values vary with r: amounts run from 0 to 487.5, dates from 2024-01-01 to 2024-02-09,
    // booleans alternate, and the last text is 1 to 7 characters long.
    for (int r = 0; r < 40; ++r)
        table.rows << QList<sheet::Cell>{cell(QStringLiteral("A%1").arg(r)), cell(r * 12.5, QStringLiteral("#,##0.00")),
                                         cell(QDate(2024, 1, 1).addDays(r)), cell(r % 2 == 0),
                                         cell(QString(r % 7 + 1, QChar(u'字')))};
    // Three cells against the header's five make this a short row. The 16-digit number is below
    // 2^53, so a double holds it exactly.
    table.rows << QList<sheet::Cell>{cell(6222021234567890.0), cell(0.05, QStringLiteral("0%")), cell(QTime(8, 30))};
    table.merges = {{41, 3, 42, 4}};
    return table;
}

// Owns the one random generator. main draws its choice of seed, route and part from it too, so an
// extra call to below anywhere shifts all later choices for a given --seed.
class Mutator
{
public:
    explicit Mutator(quint64 seed) : m_random(seed) {}

    // Gives 0 to n - 1. Zero is handled apart because n - 1 would wrap to the largest quint32 and
    // the result could be any number.
    quint32 below(quint32 n) { return n == 0 ? 0 : std::uniform_int_distribution<quint32>(0, n - 1)(m_random); }

    // Applies 1 to 8 changes, each to the result of the one before. An array that is or becomes
    // empty ends the loop, which keeps the positions drawn below inside the data.
    void mutate(QByteArray &data)
    {
        const int rounds = 1 + int(below(8));
        for (int i = 0; i < rounds && !data.isEmpty(); ++i) {
            const qsizetype at = below(quint32(data.size()));
            switch (below(8)) {
            case 0:  // flip a bit
                data[at] = char(data.at(at) ^ (1 << below(8)));
                break;
            case 1:  // a random byte
                data[at] = char(below(256));
                break;
            case 2: {  // an edge value of 16 or 32 bits
                static const quint32 edges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE, 0x7FFFFFFF,
                                                0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 8224, 8228};
                const quint32 value = edges[below(sizeof edges / sizeof *edges)];
                const int width = below(2) ? 2 : 4;
                // Writes the low byte first and stops at the end of the data: 0xFFFE with width 2
                // becomes FE FF, and at the last byte only FE is stored.
                for (int b = 0; b < width && at + b < data.size(); ++b)
                    data[at + b] = char((value >> (8 * b)) & 0xFF);
                break;
            }
            case 3:  // cut the end off
                // A cut at position 0 empties the array and thereby ends the rounds.
                data.truncate(at);
                break;
            case 4: {  // remove a piece
                data.remove(at, qMin<qsizetype>(below(64) + 1, data.size() - at));
                break;
            }
            case 5: {  // repeat a piece
                const QByteArray piece = data.mid(at, below(256) + 1);
                // The piece is a separate value, so inserting it into the array it came from
                // cannot disturb it.
                data.insert(below(quint32(data.size())), piece);
                break;
            }
            case 6: {  // copy a piece over another place
                const QByteArray piece = data.mid(at, below(32) + 1);
                const qsizetype to = below(quint32(data.size()));
                // Only the bytes up to the end are replaced, but the whole piece goes in. With 100
                // bytes, a piece of 20 placed at 95 replaces 5 and leaves 115.
                data.replace(to, qMin(piece.size(), data.size() - to), piece);
                break;
            }
            default:  // an ASCII digit or markup character, for the XML parts
                // Indices 0 to 26 cover the 26 characters and the literal's closing zero byte, so
                // 27 must change along with the string.
                data[at] = "0123456789<>/=\"'&;:-.eE#x "[below(27)];
                break;
            }
        }
    }

private:
    std::mt19937_64 m_random;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    double seconds = 60;
    quint64 seed = 1;
    QString out = QDir::temp().filePath(QStringLiteral("fuzz_workbook"));
    QStringList seedFiles;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An option given last, without a value, fails the size test and ends up among the seed
        // files.
        if (arguments.at(i) == QLatin1String("--seconds") && i + 1 < arguments.size())
            seconds = arguments.at(++i).toDouble();
        else if (arguments.at(i) == QLatin1String("--seed") && i + 1 < arguments.size())
            seed = arguments.at(++i).toULongLong();
        else if (arguments.at(i) == QLatin1String("--out") && i + 1 < arguments.size())
            out = arguments.at(++i);
        else
            seedFiles << arguments.at(i);
    }
    QDir().mkpath(out);

    QList<Seed> seeds;
    QTemporaryDir scratch;
    const sheet::Sheet sample = SampleSheet();
    // An empty result means the file was written; otherwise this seed is simply left out.
    if (sheet::WriteXls(scratch.filePath(QStringLiteral("s.xls")), {sample, sample}).isEmpty())
        seedFiles << scratch.filePath(QStringLiteral("s.xls"));
    if (sheet::WriteXlsx(scratch.filePath(QStringLiteral("s.xlsx")), {sample, sample}).isEmpty())
        seedFiles << scratch.filePath(QStringLiteral("s.xlsx"));
    for (const QString &file : std::as_const(seedFiles)) {
        Seed s;
        s.bytes = ReadAll(file);
        // The kind is decided by the leading ZIP signature, not by the file's name.
        if (s.bytes.startsWith("PK")) {
            s.extension = QStringLiteral(".xlsx");
            s.parts = UnzipParts(file);
        } else {
            s.extension = QStringLiteral(".xls");
        }
        if (!s.bytes.isEmpty())
            seeds << s;
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds\n");
        return 2;
    }

    Mutator mutator(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 inputs = 0;
    qint64 opened = 0;
    qint64 sheetsRead = 0;
    // The time is looked at between inputs only, so a long read finishes before the run ends.
    while (clock.elapsed() < qint64(seconds * 1000)) {
        const Seed &s = seeds.at(mutator.below(quint32(seeds.size())));
        const QString file = QDir(out).filePath(QStringLiteral("current") + s.extension);
        // Three of four .xlsx inputs take this route; the fourth, like each .xls, is damaged as
        // raw bytes, which also hits the ZIP structure.
        if (!s.parts.isEmpty() && mutator.below(4) != 0) {
            // A well-formed package with damaged parts reaches the XML readers.
            QList<std::pair<QByteArray, QByteArray>> parts = s.parts;
            // parts is a copy, so the damage does not build up in the seed.
            mutator.mutate(parts[mutator.below(quint32(parts.size()))].second);
            if (!ZipParts(file, parts))
                continue;
        } else {
            QByteArray bytes = s.bytes;
            mutator.mutate(bytes);
            QFile target(file);
            if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 2;
            // target closes and flushes at the end of this block, before the reader opens the same
            // path.
            target.write(bytes);
        }
        ++inputs;
        QStringList names;
        // A reason for refusing the workbook is an accepted outcome; the input counts, but not as
        // opened.
        if (!sheet::ReadSheetNames(file, &names).isEmpty())
            continue;
        ++opened;
        for (const QString &name : std::as_const(names)) {
            sheet::SheetCells cells;
            if (sheet::ReadSheet(file, name, &cells).isEmpty())
                ++sheetsRead;
        }
    }
    std::printf("fuzz_workbook: %.0f s, %lld inputs, %lld opened, %lld sheets read, no failure\n",
                clock.elapsed() / 1000.0, (long long)inputs, (long long)opened, (long long)sheetsRead);
    return 0;
}
