/*
 * Asks a server for the newest version, keeps its answer for other code to read, and starts an
 * updater file. CheckNewVersion clears the stored answer, fetches and parses the JSON, and stores
 * the new values only when the version is a usable integer. Readers get a copy through
 * LastUpdateInfo under the same mutex. RunUpgrader works apart from that answer: it looks at the
 * abort flag and at the ELF header of the file on disk.
 */
#include "core/shell/VersionCheck.h"

#include "core/common/ErrorLog.h"
#include "core/datamodule/Clt_DM2.h"
#include "platform/net/HttpClient.h"
#include "platform/sys/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards lastUpdateInfo, which is written and read as a whole, so a reader never sees the title of
// one answer with the content of another.
QMutex updateInfoMutex;
UpdateInfo lastUpdateInfo;

void PublishUpdateInfo(const UpdateInfo &info)
{
    QMutexLocker lock(&updateInfoMutex);
    lastUpdateInfo = info;
}

net::HttpGetRequest UpdateServerRequest(const QString &url)
{
    net::HttpGetRequest request;
    request.url = url;
    request.headers = {
        {"Accept", "application/json;"},
        {"Accept-Charset", "UTF-8"},
        {"Accept-Encoding", "UTF-8"},
        {"Accept-Language", "zh-CN"},
        {"Content-Type", "application/json;UTF-8;"},
    };
    request.userAgent = "Embarcadero URI Client/1.0";
    request.connectTimeoutMs = 3000;
    request.responseTimeoutMs = 10000;
    request.followRedirects = true;
    request.cookies = true;
    return request;
}

// A version code as the server writes it: a JSON string or number holding an integer.
bool ReadVersionCode(const QJsonValue &value, qlonglong *code, QString *text)
{
    if (value.isString()) {
        *text = value.toString();
        bool ok = false;
        *code = text->trimmed().toLongLong(&ok);
        return ok;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Refuses fractions: 12.5 becomes 12 and no longer equals the number, while 12.0 passes as
        // 12.
        if (number != double(qlonglong(number)))
            return false;
        *code = qlonglong(number);
        *text = QString::number(*code);
        return true;
    }
    return false;
}

// A byte count as the server writes it; 0 (unknown) for anything that is no sensible count.
qint64 ReadByteCount(const QJsonValue &value)
{
    constexpr double Largest = 1e15;
    const double number = value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
    // The range is tested before the conversion, so the cast cannot overflow. Text that is no
    // number reads as 0, and 12.5 fails the last comparison; both end as 0.
    return number > 0 && number < Largest && number == double(qint64(number)) ? qint64(number) : 0;
}

// A SHA-256 as 64 hex digits in lower case; empty for anything else.
QString ReadSha256(const QJsonValue &value)
{
    // Lower case gives a single spelling, so an upper-case digest from the server is accepted too.
    const QString text = value.toString().trimmed().toLower();
    if (text.size() != 64)
        return QString();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!(u >= u'0' && u <= u'9') && !(u >= u'a' && u <= u'f'))
            return QString();
    }
    return text;
}

// The start of an ELF header: ident (magic, class, byte order, version) and e_type, e_machine.
constexpr qint64 ElfHeadBytes = 20;

QByteArray ElfHead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A shorter file gives fewer bytes, so callers compare the size before they index into the
    // result.
    return file.read(ElfHeadBytes);
}

// Reads the two-byte field at offset at, in the byte order the header itself declares: byte 5 is 2
// for big-endian files. The bytes 3E 00 in a little-endian file give 0x003E. The head must reach
// at least to at + 1.
int ElfHalf(const QByteArray &head, int at)
{
    const auto low = quint8(head.at(head.at(5) == 2 ? at + 1 : at));
    const auto high = quint8(head.at(head.at(5) == 2 ? at : at + 1));
    return high << 8 | low;
}

} // namespace

QString HttpGetText(const QString &url)
{
    const net::HttpGetResult answer = net::HttpGet(UpdateServerRequest(url));
    if (!answer.transferred) {
        WriteErrorLog(0, -1, -1, QStringLiteral("W_10001"), answer.error);
        return QString();
    }
    // An error page is no answer, whatever words it holds.
    if (answer.status != 200) {
        WriteErrorLog(0, -1, -1, QStringLiteral("W_10001"), QStringLiteral("HTTP %1 %2").arg(answer.status).arg(url));
        return QString();
    }
    return QString::fromUtf8(answer.body);
}

UpdateInfo LastUpdateInfo()
{
    QMutexLocker lock(&updateInfoMutex);
    return lastUpdateInfo;
}

int CheckNewVersion()
{
    // Cleared before the request, so each early return below leaves the stored answer empty. A
    // reader that calls during the request sees it empty as well.
    PublishUpdateInfo(UpdateInfo());
    const QString text = HttpGetText(VersionInfoUrl);
    // Also catches the empty text of a failed request, which HttpGetText has already logged.
    if (!text.contains(QStringLiteral("version")))
        return 0;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Covers both text that does not parse and valid JSON of another kind, such as an array. Only
    // the first has a parser message, hence the two log texts.
    if (!document.isObject()) {
        WriteErrorLog(0, -1, 0, QStringLiteral("U_10000"),
                      parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("answer is no JSON object"));
        return 0;
    }
    const QJsonObject object = document.object();
    UpdateInfo info;
    qlonglong code = 0;
    if (!ReadVersionCode(object.value(QStringLiteral("version")), &code, &info.UpdateVersionText)) {
        WriteErrorLog(0, -1, 0, QStringLiteral("U_10000"), QStringLiteral("version is no integer: ") + text.left(200));
        return 0;
    }
    info.UpdateTitle = object.value(QStringLiteral("title")).toString();
    info.UpdateContent = object.value(QStringLiteral("content")).toString();
    info.UpdaterSha256 = ReadSha256(object.value(QStringLiteral("sha256")));
    info.UpdaterSize = ReadByteCount(object.value(QStringLiteral("size")));
    PublishUpdateInfo(info);
    // An equal code counts as not newer and gives 1.
    return code > UpdateVersionCode ? 2 : 1;
}

bool IsRunnableUpdater(const QString &path)
{
    const QFileInfo info(path);
    // isFile follows links, so a link to a regular file would pass without the separate test.
    if (info.isSymLink() || !info.isFile())
        return false;
    // What this program itself is made of is what the system runs.
    static const QByteArray own = ElfHead(QStringLiteral("/proc/self/exe"));
    const QByteArray head = ElfHead(path);
    // Both heads must be complete before ElfHalf reads offsets 16 to 19.
    if (own.size() != ElfHeadBytes || head.size() != ElfHeadBytes || !head.startsWith("\x7f" "ELF"))
        return false;
    constexpr int Executable = 2;
    constexpr int SharedObject = 3;  // how position-independent programs are marked
    const int type = ElfHalf(head, 16);
    // The first seven bytes are the magic, class, byte order and ident version. Byte 7, the OS
    // ABI, is left out because it may differ between programs that run on the same system.
    return head.left(7) == own.left(7) && (type == Executable || type == SharedObject)
           && ElfHalf(head, 18) == ElfHalf(own, 18);
}

bool RunUpgrader()
{
    if (UpdateAbortFlag != 0 || !IsRunnableUpdater(UpdaterPath))
        return false;
    return StartDetachedProgram(UpdaterPath, {});
}
