#include "platform/sys/IniFile.h"

#include "platform/sys/SaveFile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>
#include <QStringList>
#include <memory>
#include <sys/stat.h>
#include <ctime>

namespace {

// Reads and rewrites of every INI file in the process are serialised, so two writers (the GUI and a
// worker) never read the same old text and overwrite each other's change.
QMutex iniMutex;

const QByteArray utf8Bom("\xEF\xBB\xBF");

struct IniText {
    QStringList lines;
    bool hasBom = false;
    QString lineBreak = QStringLiteral("\n");
};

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

// Loads the file; a missing file is an empty text. False when the file exists but cannot be read.
bool load(const QString &path, IniText &text)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.startsWith(utf8Bom)) {
        text.hasBom = true;
        bytes.remove(0, utf8Bom.size());
    }
    const QString content = QString::fromUtf8(bytes);
    if (content.contains(QLatin1String("\r\n")))
        text.lineBreak = QStringLiteral("\r\n");
    text.lines = content.split(QLatin1Char('\n'));
    for (QString &line : text.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The text ends with a line break: the split leaves one empty piece after it.
    if (!text.lines.isEmpty() && text.lines.constLast().isEmpty())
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
        const QString &line = text.lines.at(i);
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
    for (const QString &line : text.lines) {
        bytes += line.toUtf8();
        bytes += text.lineBreak.toUtf8();
    }
    // The file holds passwords (mail, FTP): only its owner may read a new one.
    return SaveFileAtomically(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner).isEmpty();
}

// Where a new key of the section at sectionLine goes: after its last non-blank line.
qsizetype insertionPoint(const QStringList &lines, qsizetype sectionLine)
{
    qsizetype last = sectionLine;
    for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
        if (!sectionOf(lines.at(i)).isNull())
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

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QMutexLocker lock(&iniMutex);
    const std::shared_ptr<const ParsedIni> parsed = current(m_path);
    if (!parsed)
        return def;
    const auto line = parsed->keyLines.constFind(lookupKey(section.trimmed(), key.trimmed()));
    if (line == parsed->keyLines.constEnd())
        return def;
    const QString &found = parsed->text.lines.at(*line);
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
        const QString &old = text.lines.at(*found);
        const QString storedKey = old.left(old.indexOf(QLatin1Char('=')));
        text.lines[*found] = storedKey + QLatin1Char('=') + value;
    } else if (sectionFound != parsed->sectionLines.constEnd()) {
        text.lines.insert(insertionPoint(text.lines, *sectionFound), trimmedKey + QLatin1Char('=') + value);
    } else {
        if (!text.lines.isEmpty() && !text.lines.constLast().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append(QLatin1Char('[') + trimmedSection + QLatin1Char(']'));
        text.lines.append(trimmedKey + QLatin1Char('=') + value);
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
