#include "platform/sys/IniFile.h"

#include "platform/sys/SaveFile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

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

bool save(const QString &path, const IniText &text)
{
    QByteArray bytes;
    if (text.hasBom)
        bytes += utf8Bom;
    for (const QString &line : text.lines) {
        bytes += line.toUtf8();
        bytes += text.lineBreak.toUtf8();
    }
    return SaveFileAtomically(path, bytes).isEmpty();
}

// Index of the line of the key in the section, or -1; sectionLine receives the index of the first
// "[section]" line (or -1).
qsizetype findKey(const QStringList &lines, const QString &section, const QString &key, qsizetype &sectionLine)
{
    sectionLine = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines.at(i));
        if (!name.isNull()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && sectionLine < 0)
                sectionLine = i;
            continue;
        }
        if (!inSection)
            continue;
        const QString lineKey = keyOf(lines.at(i));
        if (!lineKey.isNull() && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
    IniText text;
    if (!load(m_path, text))
        return def;
    qsizetype sectionLine = -1;
    const qsizetype line = findKey(text.lines, section.trimmed(), key.trimmed(), sectionLine);
    if (line < 0)
        return def;
    const QString &found = text.lines.at(line);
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
    IniText text;
    if (!load(m_path, text))
        return false;
    qsizetype sectionLine = -1;
    const qsizetype line = findKey(text.lines, trimmedSection, trimmedKey, sectionLine);
    if (line >= 0) {
        const QString &old = text.lines.at(line);
        const QString storedKey = old.left(old.indexOf(QLatin1Char('=')));
        text.lines[line] = storedKey + QLatin1Char('=') + value;
    } else if (sectionLine >= 0) {
        text.lines.insert(insertionPoint(text.lines, sectionLine), trimmedKey + QLatin1Char('=') + value);
    } else {
        if (!text.lines.isEmpty() && !text.lines.constLast().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append(QLatin1Char('[') + trimmedSection + QLatin1Char(']'));
        text.lines.append(trimmedKey + QLatin1Char('=') + value);
    }
    return save(m_path, text);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}
