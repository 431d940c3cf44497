/*
 * Runs HTTP GET requests through libcurl, collecting the answer in memory or writing it to a file.
 * Transfer turns a request into a configured handle; HttpGet and HttpDownloadToFile add their
 * write callback and run it. The callbacks end a transfer early by returning a value libcurl takes
 * as an error, and first set a flag that says why. After perform, these flags are checked before
 * libcurl's text, so the caller gets the real reason.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlSupport.h"

#include <QFile>

namespace net {
using namespace detail;
namespace {

// State shared between HttpGet and CollectBody during one request. A limit of 0 refuses any answer
// with content.
struct Collector {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t CollectBody(char *data, size_t size, size_t count, void *userData)
{
    auto *collector = static_cast<Collector *>(userData);
    const size_t bytes = size * count;
    // The chunk is measured before it is stored: with a limit of 100 and 90 bytes held, 10 more
    // are accepted and 11 are refused.
    if (collector->body.size() + qint64(bytes) > collector->limit) {
        collector->tooLarge = true;
        return 0;  // makes libcurl stop with a write error
    }
    collector->body.append(data, qsizetype(bytes));
    return bytes;
}

// State shared by WriteToFile and CheckStop during one download. It owns nothing: handle, file and
// callbacks must outlive the transfer. At most one of the three flags explains why the transfer
// was ended.
struct FileWriter {
    CURL *curl = nullptr;
    QFile *file = nullptr;
    const DownloadCallbacks *callbacks = nullptr;
    qint64 limit = 0;
    qint64 written = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool stopped = false;
};

size_t WriteToFile(char *data, size_t size, size_t count, void *userData)
{
    auto *writer = static_cast<FileWriter *>(userData);
    const qint64 bytes = qint64(size * count);
    // Unlike in CollectBody, a limit of 0 or less means no limit. The check comes before the
    // write, so the file never grows past the limit.
    if (writer->limit > 0 && writer->written + bytes > writer->limit) {
        writer->tooLarge = true;
        return 0;
    }
    if (writer->file->write(data, bytes) != bytes) {
        writer->writeFailed = true;
        return 0;
    }
    writer->written += bytes;
    if (writer->callbacks->progress) {
        curl_off_t total = -1;
        curl_easy_getinfo(writer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        // The total is 0 when the server did not announce a length, for which libcurl reports -1.
        writer->callbacks->progress(total > 0 ? qint64(total) : 0, writer->written);
    }
    // Asked after the write, so the last chunk is in the file and counted in written even when the
    // download stops here.
    if (writer->callbacks->stop && writer->callbacks->stop()) {
        writer->stopped = true;
        return 0;
    }
    return size_t(bytes);
}

// libcurl calls this about once a second even while no data arrives, so a stop is never held up
// by a silent server.
int CheckStop(void *userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Any value other than 0 makes libcurl abort the transfer.
    auto *writer = static_cast<FileWriter *>(userData);
    if (writer->callbacks->stop && writer->callbacks->stop()) {
        writer->stopped = true;
        return 1;
    }
    return 0;
}

// One libcurl handle set up with everything a request asks for; the write target is the caller's.
class Transfer
{
public:
    // On failure the constructor returns early with m_error set, so callers must look at
    // setupError before they use the handle.
    explicit Transfer(const HttpGetRequest &request)
        : m_url(request.url.toUtf8())
        , m_userAgent(request.userAgent)
    {
        EnsureCurlInitialised();
        m_curl.reset(curl_easy_init());
        if (!m_curl) {
            m_error = QStringLiteral("libcurl could not create a request");
            return;
        }
        for (const auto &header : request.headers) {
            if (!AppendToList(m_headers, header.first + ": " + header.second)) {
                m_error = QStringLiteral("out of memory");
                return;
            }
        }
        CURL *h = m_curl.get();
        curl_easy_setopt(h, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers.get());
        if (!m_userAgent.isEmpty())
            curl_easy_setopt(h, CURLOPT_USERAGENT, m_userAgent.constData());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
        // This limit covers the whole request including the body: 5000 ms to connect and 20000 ms
        // to respond allow 25000 ms in total.
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.connectTimeoutMs) + long(request.responseTimeoutMs));
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        if (request.cookies)
            curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);           // time-outs must not raise signals in threads
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorText);
    }

    CURL *handle() const { return m_curl.get(); }
    // Why the handle could not be set up; empty when it is ready.
    QString setupError() const { return m_error; }

    // Runs the request; the empty text on success, else libcurl's reason.
    QString perform(long *status)
    {
        const CURLcode code = curl_easy_perform(m_curl.get());
        // The status is read after a failure too, so a transfer that broke off may still report
        // one; without any response it is 0.
        curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, status);
        if (code == CURLE_OK)
            return QString();
        return CurlErrorText(code, m_errorText);
    }

private:
    QByteArray m_url;
    QByteArray m_userAgent;
    CurlHandle m_curl;
    // libcurl uses this list without copying it, so it has to live as long as the requests made
    // with the handle.
    CurlList m_headers;
    // libcurl writes here while a request runs; it has to stay in place as long as the handle may
    // be used.
    char m_errorText[CURL_ERROR_SIZE] = {};
    QString m_error;
};

} // namespace

// An answer such as 404 still counts as transferred, since the handle is not told to treat it as
// an error; callers have to check status. body is filled only after a complete transfer.
HttpGetResult HttpGet(const HttpGetRequest &request)
{
    HttpGetResult result;
    Transfer transfer(request);
    if (!transfer.setupError().isEmpty()) {
        result.error = transfer.setupError();
        return result;
    }
    Collector collector;
    collector.limit = request.maxBodyBytes;
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(transfer.handle(), CURLOPT_WRITEDATA, &collector);

    const QString error = transfer.perform(&result.status);
    if (!error.isEmpty()) {
        // When CollectBody refused the data, libcurl would only report a write error, so the limit
        // is named instead.
        result.error = collector.tooLarge ? QStringLiteral("answer larger than %1 bytes").arg(request.maxBodyBytes) : error;
        return result;
    }
    result.transferred = true;
    result.body = std::move(collector.body);
    return result;
}

// path is opened only after the request has been set up, and emptied before anything is sent. A
// download that ends early leaves the bytes written so far in the file.
HttpDownloadResult HttpDownloadToFile(const HttpGetRequest &request, const QString &path,
                                      const DownloadCallbacks &callbacks)
{
    HttpDownloadResult result;
    Transfer transfer(request);
    if (!transfer.setupError().isEmpty()) {
        result.error = transfer.setupError();
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return result;
    }
    FileWriter writer;
    writer.curl = transfer.handle();
    writer.file = &file;
    writer.callbacks = &callbacks;
    writer.limit = request.maxBodyBytes;
    CURL *h = transfer.handle();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &writer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CheckStop);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &writer);
    // The progress callback is off by default; without this line CheckStop would never be called.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const QString error = transfer.perform(&result.status);
    // QFile buffers its writes, so a full disk may show up only here, after libcurl has reported
    // success.
    const bool flushed = file.flush();
    file.close();
    result.bytes = writer.written;
    result.stopped = writer.stopped;
    // A stop comes first, then the size limit, then file errors; libcurl's own text is used only
    // when none of these applies.
    if (writer.stopped)
        result.error = QStringLiteral("download stopped");
    else if (writer.tooLarge)
        result.error = QStringLiteral("answer larger than %1 bytes").arg(request.maxBodyBytes);
    else if (writer.writeFailed || !flushed)
        result.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    else
        result.error = error;
    result.transferred = result.error.isEmpty();
    return result;
}

} // namespace net
