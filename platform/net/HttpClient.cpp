#include "platform/net/HttpClient.h"

#include "platform/net/CurlSupport.h"

namespace net {
using namespace detail;
namespace {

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

} // namespace

HttpGetResult HttpGet(const HttpGetRequest &request)
{
    HttpGetResult result;
    EnsureCurlInitialised();
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("libcurl could not create a request");
        return result;
    }
    CurlList headers;
    for (const auto &header : request.headers) {
        if (!AppendToList(headers, header.first + ": " + header.second)) {
            result.error = QStringLiteral("out of memory");
            return result;
        }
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
                           : CurlErrorText(code, errorText);
        return result;
    }
    result.transferred = true;
    result.body = std::move(collector.body);
    return result;
}

} // namespace net
