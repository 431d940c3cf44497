#pragma once

#include <curl/curl.h>

#include <QString>

#include <memory>

// Internal to the net library: what the HTTP, SMTP and FTP clients share of libcurl.
namespace net::detail {

// libcurl's global set-up is not thread-safe; it runs once, before the first request.
void EnsureCurlInitialised();

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends line to list; false when out of memory (list keeps what it had).
bool AppendToList(CurlList &list, const QByteArray &line);

// curl_easy_perform, and after a failure the connection shut down. libcurl keeps the connection of a
// transfer that gave up waiting for a reply and says goodbye (QUIT) on it when the handle goes,
// waiting for the answer once more; a server that stalled already would hold the caller for a
// second time-out. On the shut connection the goodbye fails at once.
CURLcode PerformOrDrop(CURL *handle);

// libcurl's error text of a failed transfer: the error buffer's, else the code's.
QString CurlErrorText(CURLcode code, const char *errorBuffer);

// True for a host name or address that goes into a URL as it is: letters, digits, ".", "-", "_".
bool IsPlainHostName(const QString &host);

} // namespace net::detail
