#include "platform/sys/IniFile.h"

#include "platform/sys/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>
#include <QList>
#include <memory>
#include <sys/stat.h>
#include <ctime>

namespace {

// Reads and rewrites of every INI file in the process are serialised, so two writers (the GUI and a
// worker) never read the same old text and overwrite each other's change.
QMutex iniMutex;

const QByteArray utf8Bom("\xEF\xBB\xBF");

// The file as bytes, one entry a line without its '\n' (a '\r' before it stays with the line). Only
// a line the program writes is encoded anew: every other line keeps its bytes, whatever encoding
// another program wrote them in.
struct IniText {
    QList<QByteArray> lines;
    bool hasBom = false;
    bool endsWithBreak = true;
    bool crLf = false;
};

// The text of a line as the parser sees it.
QString decoded(const QByteArray &line)
{
    return QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
}

// A new line in the file's own line-break style.
QByteArray encoded(const QString &line, const IniText &text)
{
    return text.crLf ? line.toUtf8() + '\r' : line.toUtf8();
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    const QString name = trimmed.mid(1, close - 1).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line (trimmed), or a null string.
QString keyOf(const QString &line)
{
    if (isComment(line))
        return QString();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    return line.left(equals).trimmed();
}

// Loads the file; a missing file is an empty text. False when the file exists but cannot be read
// or is larger than any settings file.
bool load(const QString &path, IniText &text)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > IniFile::MaxFileSize)
        return false;
    QByteArray bytes = file.read(IniFile::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > IniFile::MaxFileSize)
        return false;
    if (bytes.startsWith(utf8Bom)) {
        text.hasBom = true;
        bytes.remove(0, utf8Bom.size());
    }
    text.crLf = bytes.contains("\r\n");
    text.endsWithBreak = bytes.isEmpty() || bytes.endsWith('\n');
    text.lines = bytes.split('\n');
    // The text ends with a line break: the split leaves one empty piece after it.
    if (text.endsWithBreak)
        text.lines.removeLast();
    return true;
}

// What identifies one version of a file on disk: an atomic rewrite makes a new inode, an edit in
// place a new time or size.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            quint64(info.st_ino), quint64(info.st_dev)};
}

QString lookupKey(const QString &section, const QString &key)
{
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}

// A file's lines with the line of every key (the first one when a key repeats) and of every
// section's first header, so that a read is a look-up instead of a pass over the file.
struct ParsedIni {
    IniText text;
    QHash<QString, qsizetype> keyLines;
    QHash<QString, qsizetype> sectionLines;
};

std::shared_ptr<const ParsedIni> parse(IniText text)
{
    auto parsed = std::make_shared<ParsedIni>();
    QString section;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QString line = decoded(text.lines.at(i));
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            section = name.toCaseFolded();
            if (!parsed->sectionLines.contains(section))
                parsed->sectionLines.insert(section, i);
            continue;
        }
        if (section.isNull())
            continue;
        const QString key = keyOf(line);
        if (key.isNull())
            continue;
        const QString lookup = lookupKey(section, key);
        if (!parsed->keyLines.contains(lookup))
            parsed->keyLines.insert(lookup, i);
    }
    parsed->text = std::move(text);
    return parsed;
}

// Files parsed in this process, each kept with the stamp of the version it was parsed from: a file
// is parsed again only after it changed, not on every read (a program reads dozens of settings).
// File times tick coarsely, so a file changed within the tick of its parse could keep its stamp:
// such a recent version is not trusted and parsed again until it is older. A version this process
// wrote itself is trusted at once.
struct CachedIni {
    FileStamp stamp;
    std::shared_ptr<const ParsedIni> parsed;
    bool trusted = false;
};
QHash<QString, CachedIni> parsedFiles;

constexpr qint64 FileTimeTickNs = 2'000'000'000;

qint64 nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The parsed current version of the file, or nullptr when it exists but cannot be read.
std::shared_ptr<const ParsedIni> current(const QString &path)
{
    const FileStamp stamp = stampOf(path);
    const auto cached = parsedFiles.constFind(path);
    if (cached != parsedFiles.constEnd() && cached->trusted && cached->stamp == stamp)
        return cached->parsed;
    IniText text;
    if (!load(path, text))
        return nullptr;
    auto parsed = parse(std::move(text));
    parsedFiles.insert(path, {stamp, parsed, nowNs() - stamp.modifiedNs > FileTimeTickNs});
    return parsed;
}

bool save(const QString &path, const IniText &text)
{
    QByteArray bytes;
    if (text.hasBom)
        bytes += utf8Bom;
    bytes += text.lines.join('\n');
    if (text.endsWithBreak && !text.lines.isEmpty())
        bytes += '\n';
    // The file holds passwords (mail, FTP): only its owner may read a new one.
    return SaveFileAtomically(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner).isEmpty();
}

// Where a new key of the section at sectionLine goes: after its last non-blank line.
qsizetype insertionPoint(const QList<QByteArray> &lines, qsizetype sectionLine)
{
    qsizetype last = sectionLine;
    for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
        if (!sectionOf(decoded(lines.at(i))).isNull())
            break;
        if (!lines.at(i).trimmed().isEmpty())
            last = i;
    }
    return last + 1;
}

bool fitsOnOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

bool IniFile::isTooLarge() const
{
    return QFileInfo(m_path).size() > MaxFileSize;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QMutexLocker lock(&iniMutex);
    const std::shared_ptr<const ParsedIni> parsed = current(m_path);
    if (!parsed)
        return def;
    const auto line = parsed->keyLines.constFind(lookupKey(section.trimmed(), key.trimmed()));
    if (line == parsed->keyLines.constEnd())
        return def;
    const QString found = decoded(parsed->text.lines.at(*line));
    return found.mid(found.indexOf(QLatin1Char('=')) + 1);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString trimmedSection = section.trimmed();
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty() || trimmedKey.contains(QLatin1Char('=')) || trimmedKey.startsWith(QLatin1Char('['))
        || trimmedKey.startsWith(QLatin1Char(';')) || trimmedSection.contains(QLatin1Char(']'))
        || !fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value))
        return false;

    QMutexLocker lock(&iniMutex);
    const std::shared_ptr<const ParsedIni> parsed = current(m_path);
    if (!parsed)
        return false;
    IniText text = parsed->text;
    const auto found = parsed->keyLines.constFind(lookupKey(trimmedSection, trimmedKey));
    const auto sectionFound = parsed->sectionLines.constFind(trimmedSection.toCaseFolded());
    if (found != parsed->keyLines.constEnd()) {
        // The key's own bytes stay as they were; only what follows '=' is written anew.
        QByteArray &old = text.lines[*found];
        const bool cr = old.endsWith('\r');
        old = old.left(old.indexOf('=') + 1) + value.toUtf8() + (cr ? "\r" : "");
    } else if (sectionFound != parsed->sectionLines.constEnd()) {
        text.lines.insert(insertionPoint(text.lines, *sectionFound), encoded(trimmedKey + QLatin1Char('=') + value, text));
    } else {
        if (!text.lines.isEmpty() && !text.lines.constLast().trimmed().isEmpty())
            text.lines.append(encoded(QString(), text));
        text.lines.append(encoded(QLatin1Char('[') + trimmedSection + QLatin1Char(']'), text));
        text.lines.append(encoded(trimmedKey + QLatin1Char('=') + value, text));
    }
    if (!save(m_path, text))
        return false;
    parsedFiles.insert(m_path, {stampOf(m_path), parse(std::move(text)), true});
    return true;
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}
