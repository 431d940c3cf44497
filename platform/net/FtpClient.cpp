/*
 * Uploads one file over FTP in up to four steps on a single libcurl handle. UploadFile checks its
 * input, asks for the server's features, switches file names to UTF-8 if that is listed, and then
 * sends the file or the bytes in memory. Session holds the handle and the login and applies the
 * common options before each step. Because the steps share the handle, the upload can run on the
 * connection where the UTF-8 switch was made.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/CurlSupport.h"

#include <QFile>
#include <QUrl>

namespace net {
using namespace detail;
namespace {

// FTP commands end at a line break, so a control character inside a name or password would cut the
// command short.
bool holdsControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Receives the server's reply lines. Returning less than was offered would make libcurl abort the
// request.
size_t collectReply(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

// What readSource sends: the open file when file is set, otherwise data from offset onwards.
// failed separates a local read error from a network error once the transfer has ended.
struct Source {
    QFile *file = nullptr;
    QByteArray data;
    qsizetype offset = 0;
    bool failed = false;
};

// Returning 0 tells libcurl that the input has ended; a file read gives 0 at the end of the file
// by itself.
size_t readSource(char *buffer, size_t size, size_t count, void *userData)
{
    auto *source = static_cast<Source *>(userData);
    const size_t room = size * count;
    if (source->file) {
        const qint64 n = source->file->read(buffer, qint64(room));
        if (n < 0) {
            source->failed = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(n);
    }
    // With 10 bytes of data and room for 4, successive calls give 4, 4, 2 and then 0.
    const size_t n = std::min(room, size_t(source->data.size() - source->offset));
    memcpy(buffer, source->data.constData() + source->offset, n);
    source->offset += qsizetype(n);
    return n;
}

// The server's reply code of the last line of what a command answered ("200 ..." gives 200).
int lastReplyCode(const QByteArray &replies)
{
    // Text that does not start with a number gives 0, and so does an empty reply, so the caller
    // sees it as "not 200".
    const QList<QByteArray> lines = replies.trimmed().split('\n');
    return lines.isEmpty() ? 0 : lines.last().left(3).toInt();
}

// One login to one server. command and store may follow each other in any order, since both set
// the options in which they differ, but UPLOAD stays on after store.
class Session
{
public:
    explicit Session(const FtpServer &server)
        : m_server(server)
        , m_curl(curl_easy_init())
        , m_base("ftp://" + server.host.toUtf8() + ":" + QByteArray::number(server.port) + "/")
        , m_user(server.username.toUtf8())
        , m_password(server.password.toUtf8())
    {
    }

    bool valid() const { return bool(m_curl); }

    // Runs commands after the log-in without a transfer; what the server answered lands in replies.
    CURLcode command(const QList<QByteArray> &commands, QByteArray *replies)
    {
        // The list has to live until the transfer is over, as libcurl keeps only the pointer to
        // it.
        CurlList quote;
        for (const QByteArray &c : commands) {
            if (!AppendToList(quote, c))
                return CURLE_OUT_OF_MEMORY;
        }
        prepare(m_base);
        // No body means no listing of the folder: only the commands run.
        curl_easy_setopt(m_curl.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl.get(), CURLOPT_QUOTE, quote.get());
        curl_easy_setopt(m_curl.get(), CURLOPT_HEADERFUNCTION, &collectReply);
        curl_easy_setopt(m_curl.get(), CURLOPT_HEADERDATA, replies);
        const CURLcode code = PerformOrDrop(m_curl.get());
        // The list and the reply buffer end with this call or belong to the caller, so the handle,
        // which is used again, must not keep pointers to them.
        curl_easy_setopt(m_curl.get(), CURLOPT_QUOTE, nullptr);
        curl_easy_setopt(m_curl.get(), CURLOPT_HEADERFUNCTION, nullptr);
        curl_easy_setopt(m_curl.get(), CURLOPT_HEADERDATA, nullptr);
        return code;
    }

    // source must stay valid until the call returns, as readSource works on it during the
    // transfer. size is the number of bytes announced to libcurl.
    CURLcode store(const QByteArray &url, Source &source, curl_off_t size)
    {
        prepare(url);
        curl_easy_setopt(m_curl.get(), CURLOPT_NOBODY, 0L);
        curl_easy_setopt(m_curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl.get(), CURLOPT_READFUNCTION, &readSource);
        curl_easy_setopt(m_curl.get(), CURLOPT_READDATA, &source);
        curl_easy_setopt(m_curl.get(), CURLOPT_INFILESIZE_LARGE, size);
        return PerformOrDrop(m_curl.get());
    }

    QString failure(CURLcode code) const { return CurlErrorText(code, m_error); }

private:
    void prepare(const QByteArray &url)
    {
        CURL *h = m_curl.get();
        m_url = url;
        curl_easy_setopt(h, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(h, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_password.constData());
        // TLS is tried, and the session goes on without it when the server does not offer it.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);  // passive: EPSV, else PASV
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // binary
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_server.connectTimeoutMs));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // A server that goes silent before a reply is given up after the same time as a stalled
        // transfer (libcurl's own wait for a reply is two minutes).
        const long seconds = long(std::max(1, (m_server.readTimeoutMs + 999) / 1000));
        // Whole seconds, rounded up: 1500 ms gives 2, and 0 gives 1, because 0 would switch this
        // limit off. Together with the speed limit above, a transfer below one byte per second for
        // this long is given up.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_error);
        // Clears the text of an earlier request, so that failure does not report it for this one.
        m_error[0] = 0;
    }

    FtpServer m_server;
    CurlHandle m_curl;
    QByteArray m_base;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_url;
    char m_error[CURL_ERROR_SIZE] = {};
};

// The address of remoteName in folder: each part percent-encoded, an absolute folder as "%2F".
QByteArray fileUrlPath(const QString &folder, const QString &remoteName)
{
    // Folder "/a b/c" with the name "x.txt" gives "%2Fa%20b/c/x.txt". Without the encoded slash,
    // libcurl would start from the login folder. Empty parts are dropped, and an empty folder
    // leaves just the name.
    QByteArray path;
    QString rest = folder;
    if (rest.startsWith(QLatin1Char('/'))) {
        path += "%2F";
        rest.remove(0, 1);
    }
    for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QUrl::toPercentEncoding(part) + "/";
    return path + QUrl::toPercentEncoding(remoteName);
}

} // namespace

QString UploadFile(const FtpServer &server, const FtpUpload &upload)
{
    // All input is checked before a connection is made. The host goes into the URL unencoded,
    // which is why it must be a plain name.
    if (!IsPlainHostName(server.host))
        return QStringLiteral("Invalid FTP server \"%1\"").arg(server.host);
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("Invalid FTP port %1").arg(server.port);
    if (holdsControl(server.username) || holdsControl(server.password) || holdsControl(upload.folder)
        || holdsControl(upload.remoteName) || upload.remoteName.isEmpty() || upload.remoteName.contains(QLatin1Char('/')))
        return QStringLiteral("Invalid FTP login, folder or file name");

    // Has to come before Session, whose constructor already creates a libcurl handle.
    EnsureCurlInitialised();
    Session session(server);
    if (!session.valid())
        return QStringLiteral("libcurl could not create a request");

    // The log-in and the feature list; the next transfers reuse this connection. A server that does
    // not know FEAT refuses it (500) and simply lists nothing.
    QByteArray features;
    // The leading "*" tells libcurl to carry on when the server refuses the command, so code
    // reports only failures of the login or the connection.
    CURLcode code = session.command({"*FEAT"}, &features);
    if (code != CURLE_OK)
        return session.failure(code);
    bool utf8 = false;
    for (const QByteArray &line : features.split('\n')) {
        // Feature lines are indented and end in a carriage return; " UTF8\r" matches after
        // trimming.
        if (line.trimmed().toUpper() == "UTF8")
            utf8 = true;
    }
    if (utf8) {
        QByteArray reply;
        code = session.command({"*OPTS UTF8 ON"}, &reply);
        if (code != CURLE_OK)
            return session.failure(code);
        if (lastReplyCode(reply) != 200) {
            QByteArray ignored;
            // The outcome is not looked at: the upload goes ahead whether or not the server
            // accepts this form.
            session.command({"*OPTS UTF-8 NLST"}, &ignored);
        }
    }

    QFile file;
    Source source;
    curl_off_t size = curl_off_t(upload.data.size());
    if (!upload.localPath.isEmpty()) {
        file.setFileName(upload.localPath);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read %1: %2").arg(upload.localPath, file.errorString());
        source.file = &file;
        size = curl_off_t(file.size());
    } else {
        source.data = upload.data;
    }
    const QByteArray url = "ftp://" + server.host.toUtf8() + ":" + QByteArray::number(server.port) + "/"
                           + fileUrlPath(upload.folder, upload.remoteName);
    code = session.store(url, source, size);
    if (code == CURLE_OK)
        return QString();
    // After an aborted read libcurl's own text would only mention the abort, so the file's error
    // is preferred.
    if (source.failed)
        return QStringLiteral("Cannot read %1: %2").arg(upload.localPath, file.errorString());
    return session.failure(code);
}

} // namespace net
