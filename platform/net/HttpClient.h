#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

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
    // Bodies larger than this are refused, so a hostile server cannot fill the memory or the disk.
    // A download to a file takes 0 as no limit.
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

// How a download to a file reports and is stopped. Both are called on the downloading thread.
struct DownloadCallbacks {
    // After every received block: the announced length (0 when unknown) and the bytes so far.
    std::function<void(qint64 total, qint64 received)> progress;
    // Asked after every block and at least once a second while nothing arrives; true ends the
    // transfer at once.
    std::function<bool()> stop;
};

struct HttpDownloadResult {
    bool transferred = false;  // the whole body arrived and is in the file (whatever the status)
    bool stopped = false;      // the stop callback ended it
    long status = 0;
    qint64 bytes = 0;          // bytes written to the file
    QString error;             // why the transfer did not complete, when transferred is false
};

// GETs request.url into the file at path (created or emptied first); what arrived stays in the
// file whatever the outcome, for the caller to keep or remove. Never throws; any thread.
HttpDownloadResult HttpDownloadToFile(const HttpGetRequest &request, const QString &path,
                                      const DownloadCallbacks &callbacks);

} // namespace net
