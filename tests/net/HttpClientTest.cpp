#include "LoopbackHttpServer.h"
#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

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
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray head = server.requests().first();
    EXPECT_TRUE(head.startsWith("GET /x/clt.ini HTTP/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nAccept-Language: zh-CN")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Tester/1.0")) << head.constData();
}

TEST(HttpGet, AnErrorStatusStillTransfersItsBody)
{
    LoopbackHttpServer server;
    server.setAnswer({404, "not here", 0});
    const net::HttpGetResult result = net::HttpGet(Request(server.baseUrl() + QStringLiteral("/missing")));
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
    late.connectTimeoutMs = 200;
    late.responseTimeoutMs = 300;
    net::HttpGetRequest tooLarge = Request(large.baseUrl() + QStringLiteral("/"));
    tooLarge.maxBodyBytes = 1000;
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
