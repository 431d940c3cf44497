#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace net {

// One HTTP GET over libcurl. Every setting is a field, so callers fix their own headers and
// time-outs and tests point the address at a server of their own.
struct HttpGetRequest {
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;  // sent as given ("Accept", "application/json;")
    QByteArray userAgent;
    int connectTimeoutMs = 3000;
    // Time for the answer. libcurl knows one limit for the whole request, so the request as a whole
    // may take connectTimeoutMs + responseTimeoutMs.
    int responseTimeoutMs = 10000;
    bool followRedirects = true;
    bool cookies = true;  // cookies the server sets are sent back on redirects
    // Bodies larger than this are refused, so a hostile server cannot fill the memory.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
};

struct HttpGetResult {
    bool transferred = false;  // an answer arrived completely (whatever its status)
    long status = 0;           // the HTTP status of the last answer (after redirects); 0 when none
    QByteArray body;
    QString error;             // why nothing arrived, when transferred is false
};

// Sends the request and waits for the answer. Never throws. Safe on any thread; each call has its
// own client.
HttpGetResult HttpGet(const HttpGetRequest &request);

} // namespace net
