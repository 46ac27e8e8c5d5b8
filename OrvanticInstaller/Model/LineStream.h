#pragma once

#include "Engine/LogParser.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class QObject;

// The run's line stream: hands the output lines of a run, and what must come after them (the run's end), from the
// runner's threads to an object on the main thread, in posting order. One-shot work that needs no such order hands
// its result back through Background::run instead.
//
// Posters append to a pending list under a lock; the first post into an empty list posts ONE event to a small object
// the queue keeps as the receiver's child, which takes the whole list and applies it on the receiver's thread. Output
// lines, which can arrive by the million, are gathered into runs: a run reaches the lines sink in one call, and a run
// never holds much more than keptLines, since older lines would be dropped by the receiver anyway. The step heading
// of a line is read on the posting thread.
//
// The receiver's owner closes the queue before the receiver goes (on the main thread): afterwards nothing is posted,
// and the event already on its way is discarded by Qt with that child, so posted work never runs once the receiver
// is gone. An item may close it too: the items after it are not applied. Workers hold the queue; whatever they post
// runs on the main thread.
class LineStream {
public:
    using Work = std::function<void()>;
    // A run of lines: the newest of them (at most 2 × keptLines), how many were posted into the run (including the
    // ones dropped from its front) and the run's last step heading, if it has one.
    using LinesSink =
        std::function<void(const QStringList& lines, qint64 count, const std::optional<LogParser::Step>& step)>;

    // receiver: lives on the main thread and outlives the queue's open time; sink runs there.
    LineStream(QObject* receiver, qsizetype keptLines, LinesSink sink);

    // Any thread.
    void postLine(const QString& line);
    void post(Work work);

    // Main thread (the receiver's), before the receiver goes.
    void close();

private:
    struct Lines {
        QStringList lines;
        qint64 count = 0;
        std::optional<LogParser::Step> step;
    };
    using Item = std::variant<Lines, Work>;
    class Waker;

    void scheduleLocked();
    void drain();

    std::mutex mutex_;
    QObject* receiver_;
    Waker* waker_; // the receiver's child; null once closed
    const qsizetype keptLines_;
    const LinesSink sink_;
    std::vector<Item> items_;
    bool scheduled_ = false;
    bool draining_ = false; // an item is being applied (on the receiver's thread)
};
