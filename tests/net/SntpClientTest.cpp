/*
 * Queries a local SNTP server whose reply is set before the query, and checks the offset computed
 * from it. Good replies must give back the configured clock difference; replies with one field
 * spoilt must give an error and a zero offset within the time-out.
 */
#include "platform/net/SntpClient.h"
#include "tests/support/LoopbackSntpServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SntpClient, GivesTheOffsetOfTheServersClock)
{
    LoopbackSntpServer server;
    // One clock 90 seconds ahead and one an hour behind, so a swapped sign shows.
    for (const qint64 offset : {qint64(90000), qint64(-3600000)}) {
        LoopbackSntpServer::Reply reply;
        reply.offsetMs = offset;
        server.setReply(reply);
        const net::SntpResult result = net::QuerySntpServer(QStringLiteral("127.0.0.1"), server.port(), 2000);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_NEAR(double(result.offsetMs), double(offset), 500.0);
        EXPECT_GE(result.roundTripMs, 0);
    }
    EXPECT_EQ(server.requestCount(), 2);
}

TEST(SntpClient, RefusesRepliesThatAreNoValidAnswerToItsRequest)
{
    LoopbackSntpServer server;
    struct Case {
        const char *name;
        LoopbackSntpServer::Reply reply;
    };
    // Changes one field of an otherwise good reply, so that field alone causes the refusal. The
    // offset of 90000 makes the later check for 0 meaningful: a refused reply must not leak its
    // offset.
    auto with = [](auto change) {
        LoopbackSntpServer::Reply reply;
        reply.offsetMs = 90000;
        change(reply);
        return reply;
    };
    const Case cases[] = {
        {"client mode", with([](auto &r) { r.mode = 3; })},
        {"broadcast mode", with([](auto &r) { r.mode = 5; })},
        {"kiss of death", with([](auto &r) { r.stratum = 0; })},
        {"stratum out of range", with([](auto &r) { r.stratum = 16; })},
        {"unsynchronised", with([](auto &r) { r.leap = 3; })},
        {"no transmit time", with([](auto &r) { r.zeroTransmitTime = true; })},
        {"answer to another request", with([](auto &r) { r.echoOrigin = false; })},
        {"no answer", with([](auto &r) { r.silent = true; })},
    };
    for (const Case &c : cases) {
        server.setReply(c.reply);
        QElapsedTimer clock;
        clock.start();
        const net::SntpResult result = net::QuerySntpServer(QStringLiteral("127.0.0.1"), server.port(), 300);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.offsetMs, 0) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        EXPECT_LT(clock.elapsed(), 2000) << c.name;
    }
    // The top-level domain .invalid is reserved and does not resolve, so this fails at the name
    // lookup.
    const net::SntpResult unknown = net::QuerySntpServer(QStringLiteral("no-such-host.invalid"), 123, 300);
    EXPECT_FALSE(unknown.ok);
    EXPECT_FALSE(unknown.error.isEmpty());
}
