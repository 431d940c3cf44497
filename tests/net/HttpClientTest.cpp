#include "tests/support/LoopbackHttpServer.h"
#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The short limits make a hanging call fail within seconds instead of stalling the run. A test
// that needs other limits overwrites the fields on the returned copy.
net::HttpGetRequest Request(const QString &url)
{
    net::HttpGetRequest request;
    request.url = url;
    request.connectTimeoutMs = 1000;
    request.responseTimeoutMs = 2000;
    return request;
}

} // namespace

TEST(HttpGet, ReturnsTheBodyStatusAndSendsTheGivenHeaders)
{
    LoopbackHttpServer server;
    server.setAnswer({200, "{\"a\":1}", 0});
    net::HttpGetRequest request = Request(server.baseUrl() + QStringLiteral("/x/clt.ini"));
    request.headers = {{"Accept-Language", "zh-CN"}};
    request.userAgent = "Tester/1.0";

    const net::HttpGetResult result = net::HttpGet(request);

    EXPECT_TRUE(result.transferred) << result.error.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("{\"a\":1}"));
    // An assertion that ends the test, because first() on an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray head = server.requests().first();
    EXPECT_TRUE(head.startsWith("GET /x/clt.ini HTTP/1.1")) << head.constData();
    // The leading line break ties the match to the start of a header line, so the same text inside
    // another header's value does not count.
    EXPECT_TRUE(head.contains("\r\nAccept-Language: zh-CN")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Tester/1.0")) << head.constData();
}

TEST(HttpGet, AnErrorStatusStillTransfersItsBody)
{
    LoopbackHttpServer server;
    server.setAnswer({404, "not here", 0});
    const net::HttpGetResult result = net::HttpGet(Request(server.baseUrl() + QStringLiteral("/missing")));
    // transferred says that the HTTP exchange completed, not that the server agreed, so a caller
    // has to look at status as well.
    EXPECT_TRUE(result.transferred);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.body, QByteArray("not here"));
}

TEST(HttpGet, FailuresArriveAsErrorsWithoutABody)
{
    LoopbackHttpServer slow;
    slow.setAnswer({200, "late", 5000});
    LoopbackHttpServer large;
    large.setAnswer({200, QByteArray(4096, 'x'), 0});

    struct Case {
        const char *name;
        net::HttpGetRequest request;
    };
    net::HttpGetRequest dead = Request(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::DeadPort()));
    net::HttpGetRequest late = Request(slow.baseUrl() + QStringLiteral("/"));
    // With 300 ms allowed for the response and an answer held back for 5000 ms, the time-out has
    // to end this call.
    late.connectTimeoutMs = 200;
    late.responseTimeoutMs = 300;
    net::HttpGetRequest tooLarge = Request(large.baseUrl() + QStringLiteral("/"));
    tooLarge.maxBodyBytes = 1000;
    // The last address opens an IPv6 bracket without closing it, so it is no valid URL and must
    // fail without a usable host.
    const Case cases[] = {{"dead port", dead},
                          {"slow server", late},
                          {"answer too large", tooLarge},
                          {"bad address", Request(QStringLiteral("http://[::1"))}};
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const net::HttpGetResult result = net::HttpGet(c.request);
        EXPECT_FALSE(result.transferred) << c.name;
        EXPECT_TRUE(result.body.isEmpty()) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        // The time-out ends the wait long before the server would answer.
        EXPECT_LT(clock.elapsed(), 4000) << c.name;
    }
}

TEST(HttpDownloadToFile, WritesTheBodyAndReportsProgressUpToTheTotal)
{
    QTemporaryDir dir;
    LoopbackHttpServer server;
    QByteArray body;
    // The pattern repeats after 251 bytes, a prime, so blocks of a power-of-two size begin at
    // different points in it. A block that is lost, doubled or swapped therefore changes the
    // comparison with the file.
    for (int i = 0; i < 300 * 1024; ++i)
        body.append(char(i * 7 % 251));
    server.setAnswer({200, body, 0, 64 * 1024, 5});
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QList<QPair<qint64, qint64>> reports;
    net::DownloadCallbacks callbacks;
    callbacks.progress = [&](qint64 total, qint64 received) { reports.append({total, received}); };

    const net::HttpDownloadResult result = net::HttpDownloadToFile(Request(server.baseUrl() + "/f"), path, callbacks);

    ASSERT_TRUE(result.transferred) << result.error.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.bytes, body.size());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // Two reports are the least with which the growth check below compares anything.
    ASSERT_GE(reports.size(), 2);
    for (int i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, body.size());
        if (i > 0) {
            EXPECT_GT(reports[i].second, reports[i - 1].second);
        }
    }
    EXPECT_EQ(reports.last().second, body.size());
}

TEST(HttpDownloadToFile, StopsMidwayOnRequestAndRefusesOversizedBodies)
{
    QTemporaryDir dir;
    LoopbackHttpServer server;
    const QByteArray body(512 * 1024, 'u');
    server.setAnswer({200, body, 0, 16 * 1024, 40});
    const QString path = dir.filePath(QStringLiteral("file.bin"));

    net::DownloadCallbacks callbacks;
    qint64 seen = 0;
    callbacks.progress = [&](qint64, qint64 received) { seen = received; };
    // stop reads what progress last stored. seen is a plain variable, so this relies on the two
    // callbacks not running at the same time.
    callbacks.stop = [&] { return seen >= 48 * 1024; };
    QElapsedTimer clock;
    clock.start();
    const net::HttpDownloadResult stopped = net::HttpDownloadToFile(Request(server.baseUrl() + "/f"), path, callbacks);
    EXPECT_FALSE(stopped.transferred);
    EXPECT_TRUE(stopped.stopped);
    // The stop is raised at 49152 bytes or later, and the count must stay below the full 524288.
    EXPECT_GE(stopped.bytes, 48 * 1024);
    EXPECT_LT(stopped.bytes, body.size());
    EXPECT_LT(clock.elapsed(), 1000) << "the rest of the slow body is not awaited";

    // A silent server is left within about a second of the stop.
    server.setAnswer({200, "late", 5000});
    // Atomic because the stopper thread writes it while the download polls it.
    std::atomic<bool> stopNow{false};
    net::DownloadCallbacks silent;
    silent.stop = [&] { return stopNow.load(); };
    clock.restart();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stopNow = true;
    });
    net::HttpGetRequest slowRequest = Request(server.baseUrl() + "/f");
    // Far longer than the 2500 ms checked below, so the response time-out cannot be what ends this
    // call.
    slowRequest.responseTimeoutMs = 20000;
    const net::HttpDownloadResult left = net::HttpDownloadToFile(slowRequest, path, silent);
    // Joined before the checks: destroying a joinable std::thread terminates the program, and the
    // thread refers to the local stopNow.
    stopper.join();
    EXPECT_TRUE(left.stopped);
    EXPECT_LT(clock.elapsed(), 2500);

    server.setAnswer({200, body, 0});
    net::HttpGetRequest limited = Request(server.baseUrl() + "/f");
    limited.maxBodyBytes = 1000;
    const net::HttpDownloadResult refused = net::HttpDownloadToFile(limited, path, {});
    EXPECT_FALSE(refused.transferred);
    // stopped is kept for the caller's own request; a body over the limit is a failure with an
    // error text.
    EXPECT_FALSE(refused.stopped);
    EXPECT_LE(refused.bytes, 1000);
    EXPECT_FALSE(refused.error.isEmpty());

    // Opening a file for writing does not create its parent folders, so the target cannot be
    // opened.
    const net::HttpDownloadResult unwritable =
        net::HttpDownloadToFile(Request(server.baseUrl() + "/f"), dir.filePath(QStringLiteral("no/such/folder/f")), {});
    EXPECT_FALSE(unwritable.transferred);
    EXPECT_FALSE(unwritable.error.isEmpty());
}
