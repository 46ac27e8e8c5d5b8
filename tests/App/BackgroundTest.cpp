/*
 * Checks that work handed to a thread pool runs off the main thread, and that its result comes
 * back through the event loop to the thread of a context object. A context destroyed before its
 * work ends gets no answer.
 */
#include "Model/Background.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

QThread* mainThread() {
    return QCoreApplication::instance()->thread();
}

TEST(Background, TheResultReachesTheCallbackOnTheContextsThread) {
    QThreadPool pool;
    QObject context;
    std::optional<std::pair<QThread*, QString>> worked;
    QThread* calledOn = nullptr;
    Background::run(
        pool, context, [] { return std::pair(QThread::currentThread(), QStringLiteral("answer")); },
        [&](std::pair<QThread*, QString> result) {
            worked = std::move(result);
            calledOn = QThread::currentThread();
        });
    EXPECT_FALSE(worked); // never on the calling thread's stack
    // The answer arrives only while this thread handles events, so the wait has to run the event
    // loop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return worked.has_value(); }));
    EXPECT_NE(worked->first, mainThread());
    EXPECT_EQ(worked->second, QStringLiteral("answer"));
    EXPECT_EQ(calledOn, mainThread());
}

TEST(Background, NoCallbackOnceTheContextIsGone) {
    // Two pieces of work held until both contexts are settled: the one whose context is destroyed first is never
    // answered; the other shows that answers did get through meanwhile.
    QThreadPool pool;
    // Holds both workers until the first context is gone; otherwise its answer could be delivered
    // before the reset.
    QSemaphore go;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    bool goneCalled = false;
    int keptAnswer = 0;
    bool keptDone = false;
    Background::run(
        pool, *gone, [&go] { go.acquire(); }, [&] { goneCalled = true; });
    Background::run(
        pool, kept,
        [&go] {
            go.acquire();
            return 42;
        },
        [&](int answer) {
            keptAnswer = answer;
            keptDone = true;
        });
    gone.reset();
    // One permit for each of the two waiting workers; with fewer, the wait below would time out.
    go.release(2);
    ASSERT_TRUE(pool.waitForDone(10000));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keptDone; }));
    // Both workers have finished by now, so one more round of events would deliver a stray answer
    // for the destroyed context before the flag is checked.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(keptAnswer, 42);
    EXPECT_FALSE(goneCalled);
}

} // namespace
