#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class QObject;

// Hands work from any thread to an object on the main thread, in posting order.
//
// Posters append to a pending list under a lock; the first post into an empty list schedules ONE queued call on the
// receiver's thread, which takes the whole list and applies it. Output lines, which can arrive by the million, are
// gathered into runs: a run reaches the lines sink in one call, and a run never holds much more than keptLines,
// since older lines would be dropped by the receiver anyway. The step title of a line is read on the posting thread.
//
// The receiver's owner closes the queue before the receiver goes (on the main thread): afterwards nothing is posted
// and sleeping workers wake up. Calls already queued for the receiver are discarded by Qt with the receiver itself,
// so posted work never runs once it is gone. Workers hold the queue; whatever they post runs on the main thread.
class MainThreadQueue {
public:
    using Work = std::function<void()>;
    // A run of lines: the newest of them (at most 2 × keptLines), how many were posted into the run (including the
    // ones dropped from its front) and the step title of the run's last heading, if it has one.
    using LinesSink = std::function<void(const QStringList& lines, qint64 count, const std::optional<QString>& step)>;

    // receiver: lives on the main thread and outlives the queue's open time; sink runs there.
    MainThreadQueue(QObject* receiver, qsizetype keptLines, LinesSink sink);

    // Any thread.
    void postLine(const QString& line);
    void post(Work work);
    // Waits for the duration, or less when the queue is closed; answers whether it is still open.
    bool sleepFor(std::chrono::milliseconds duration);
    bool isOpen() const;

    // Main thread, before the receiver goes.
    void close();

private:
    struct Lines {
        QStringList lines;
        qint64 count = 0;
        std::optional<QString> step;
    };
    using Item = std::variant<Lines, Work>;

    void scheduleLocked();
    void drain();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QObject* receiver_;
    const qsizetype keptLines_;
    const LinesSink sink_;
    std::vector<Item> items_;
    bool scheduled_ = false;
};
