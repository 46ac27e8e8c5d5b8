#include "MainThreadQueue.h"

#include "Engine/LogParser.h"

#include <QMetaObject>
#include <QObject>

MainThreadQueue::MainThreadQueue(QObject* receiver, qsizetype keptLines, LinesSink sink)
    : receiver_(receiver), keptLines_(keptLines), sink_(std::move(sink)) {}

void MainThreadQueue::postLine(const QString& line) {
    // A heading holds "==> " after cleaning, which only removes characters: a line without '>' cannot be one.
    std::optional<QString> step = line.contains(QLatin1Char('>')) ? LogParser::step(line) : std::nullopt;
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    if (items_.empty() || !std::holds_alternative<Lines>(items_.back()))
        items_.emplace_back(Lines());
    Lines& run = std::get<Lines>(items_.back());
    run.lines.append(line);
    ++run.count;
    if (step)
        run.step = std::move(step);
    // Only the newest keptLines of a run can stay: drop the older ones in halves, so a line costs the same however
    // long the run grows while the main thread is busy.
    if (run.lines.size() >= 2 * keptLines_)
        run.lines.remove(0, run.lines.size() - keptLines_);
    scheduleLocked();
}

void MainThreadQueue::post(Work work) {
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    items_.emplace_back(std::move(work));
    scheduleLocked();
}

void MainThreadQueue::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    items_.clear();
}

void MainThreadQueue::scheduleLocked() {
    if (scheduled_)
        return;
    scheduled_ = true;
    // Posted while the lock is held: close() cannot run in between, so receiver_ is a live object here. If it is
    // destroyed before the call runs, Qt drops the call together with the object's other posted events.
    QMetaObject::invokeMethod(
        receiver_, [this] { drain(); }, Qt::QueuedConnection);
}

void MainThreadQueue::drain() {
    std::vector<Item> items;
    bool open = false;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
        scheduled_ = false;
        open = receiver_ != nullptr;
    }
    if (!open)
        return;
    for (Item& item : items) {
        if (auto* run = std::get_if<Lines>(&item))
            sink_(run->lines, run->count, run->step);
        else
            std::get<Work>(item)();
    }
}
