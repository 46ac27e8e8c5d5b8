/*
 * Checks the port probe against a real listener on loopback, and the search for a free port
 * against made-up answers.
 */
#include "Config/PortProbe.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

TEST(PortProbe, ListenerOnLoopbackIsBusyAndClosedPortIsFree) {
    QTcpServer server;
    // Port 0 lets the system pick a free one.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    EXPECT_TRUE(PortProbe::isBusy(port));
    server.close();
    EXPECT_FALSE(PortProbe::isBusy(port));
}

TEST(PortProbe, OutOfRangePortsAreFree) {
    for (int port : {0, -1, 65536}) {
        SCOPED_TRACE(port);
        EXPECT_FALSE(PortProbe::isBusy(port)) << port;
    }
}

TEST(PortProbe, FirstFreeSkipsAvoidedAndBusy) {
    QList<int> asked;
    const auto busy = [&](int p) {
        asked << p;
        return p == 8480;
    };
    // From 8470 in steps of 10: 8470 is avoided, 8480 is busy, 8490 is the answer.
    EXPECT_EQ(PortProbe::firstFree(8470, 10, {8470}, busy), 8490);
    EXPECT_EQ(asked, (QList<int>{8480, 8490})); // the avoided candidate is never probed
    // With no free candidate the start itself comes back.
    EXPECT_EQ(PortProbe::firstFree(100, 1, {}, [](int) { return true; }), 100);
}
