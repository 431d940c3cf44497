#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {
namespace {

// libcurl's global set-up is not thread-safe; it runs once, before the first request.
void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Collector {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t CollectBody(char *data, size_t size, size_t count, void *userData)
{
    auto *collector = static_cast<Collector *>(userData);
    const size_t bytes = size * count;
    if (collector->body.size() + qint64(bytes) > collector->limit) {
        collector->tooLarge = true;
        return 0;  // makes libcurl stop with a write error
    }
    collector->body.append(data, qsizetype(bytes));
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

HttpGetResult HttpGet(const HttpGetRequest &request)
{
    HttpGetResult result;
    EnsureCurlInitialised();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("libcurl could not create a request");
        return result;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto &header : request.headers) {
        const QByteArray line = header.first + ": " + header.second;
        curl_slist *appended = curl_slist_append(headers.get(), line.constData());
        if (!appended) {
            result.error = QStringLiteral("out of memory");
            return result;
        }
        (void)headers.release();
        headers.reset(appended);
    }

    Collector collector;
    collector.limit = request.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.connectTimeoutMs) + long(request.responseTimeoutMs));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    if (request.cookies)
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);           // time-outs must not raise signals in threads
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &collector);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        result.error = collector.tooLarge
                           ? QStringLiteral("answer larger than %1 bytes").arg(request.maxBodyBytes)
                           : QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    result.transferred = true;
    result.body = std::move(collector.body);
    return result;
}

} // namespace net
