#include "Model/LineStream.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// What reached the main thread, in order: "work:<n>" for posted work, "lines:<count>:<first>..<last>|<step>" for a
// run of lines.
struct Recorder {
    QObject receiver;
    QStringList seen;
    bool wrongThread = false;

    LineStream::LinesSink sink() {
        return [this](const QStringList& lines, qint64 count, const std::optional<LogParser::Step>& step) {
            wrongThread |= QThread::currentThread() != receiver.thread();
            seen << QStringLiteral("lines:%1:%2..%3|%4")
                        .arg(count)
                        .arg(lines.value(0), lines.value(lines.size() - 1), step ? step->title : QStringLiteral("-"));
        };
    }
    LineStream::Work work(int n) {
        return [this, n] {
            wrongThread |= QThread::currentThread() != receiver.thread();
            seen << QStringLiteral("work:%1").arg(n);
        };
    }
};

TEST(LineStream, KeepsPostingOrderAndGathersLinesIntoRuns) {
    Recorder r;
    const auto queue = std::make_shared<LineStream>(&r.receiver, 100, r.sink());
    // Posted from a worker while the main thread is not looking: all of it is applied in one drain, in order.
    std::thread worker([&] {
        queue->post(r.work(1));
        queue->postLine(QStringLiteral("a"));
        queue->postLine(QStringLiteral("==> [2] Pulling images"));
        queue->postLine(QStringLiteral("b"));
        queue->post(r.work(2));
        queue->postLine(QStringLiteral("c"));
    });
    worker.join();
    EXPECT_TRUE(r.seen.isEmpty()); // nothing runs on the posting thread
    ASSERT_TRUE(TestSupport::waitUntil([&] { return r.seen.size() == 4; }));
    EXPECT_EQ(r.seen, (QStringList{"work:1", "lines:3:a..b|Pulling images", "work:2", "lines:1:c..c|-"}));
    EXPECT_FALSE(r.wrongThread);

    // Later posts schedule a new drain.
    queue->post(r.work(3));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return r.seen.size() == 5; }));
    EXPECT_EQ(r.seen.last(), QStringLiteral("work:3"));
}

TEST(LineStream, ALongRunKeepsOnlyItsNewestLinesButCountsThemAll) {
    Recorder r;
    LineStream queue(&r.receiver, 10, r.sink());
    for (int i = 1; i <= 95; ++i)
        queue.postLine(QString::number(i));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !r.seen.isEmpty(); }));
    // Trimmed to the newest ten whenever it reaches twenty: 90 lines dropped, 81..95 left.
    EXPECT_EQ(r.seen, (QStringList{"lines:95:81..95|-"}));
}

TEST(LineStream, NothingRunsOnceClosed) {
    Recorder r;
    const auto queue = std::make_shared<LineStream>(&r.receiver, 10, r.sink());
    queue->post(r.work(1)); // pending when the queue closes: dropped
    queue->postLine(QStringLiteral("pending"));
    queue->close();

    queue->post(r.work(2));
    queue->postLine(QStringLiteral("late"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(r.seen.isEmpty());
}

TEST(LineStream, AnItemThatClosesTheQueueEndsTheDrain) {
    // The items after one that closes the queue (its receiver is going) are applied no more, though they were
    // taken in the same drain.
    Recorder r;
    const auto queue = std::make_shared<LineStream>(&r.receiver, 10, r.sink());
    queue->post(r.work(1));
    queue->post([&] {
        r.seen << QStringLiteral("closing");
        queue->close();
    });
    queue->post(r.work(2));
    queue->postLine(QStringLiteral("after"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return r.seen.size() >= 2; }));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.seen, (QStringList{"work:1", "closing"}));
    EXPECT_TRUE(r.receiver.children().isEmpty()) << "the queue's waker went once the drain had returned";
}

} // namespace
