#include "LineStream.h"

#include "Engine/LogParser.h"
#include "HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Lives on the receiver's thread; the one event it gets asks it to drain the queue there.
class LineStream::Waker final : public QObject {
public:
    static constexpr QEvent::Type drainEvent = QEvent::User;

    Waker(LineStream& stream, QObject* parent) : QObject(parent), stream_(stream) {}

    bool event(QEvent* event) override {
        HandOver::acquire(this); // before the event is read: it was made on the posting thread
        if (event->type() != drainEvent)
            return QObject::event(event);
        stream_.drain();
        return true;
    }

private:
    LineStream& stream_;
};

LineStream::LineStream(QObject* receiver, qsizetype keptLines, LinesSink sink)
    : receiver_(receiver), waker_(new Waker(*this, receiver)), keptLines_(keptLines), sink_(std::move(sink)) {}

void LineStream::postLine(const QString& line) {
    // A heading holds "==> " after cleaning, which only removes characters: a line without '>' cannot be one.
    std::optional<LogParser::Step> step = line.contains(QLatin1Char('>')) ? LogParser::heading(line) : std::nullopt;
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

void LineStream::post(Work work) {
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    items_.emplace_back(std::move(work));
    scheduleLocked();
}

void LineStream::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    items_.clear();
    // On its own thread; Qt discards the event on its way to it. Closed by an item it is applying, it is in its own
    // event handler, and goes once that has returned.
    if (draining_)
        waker_->deleteLater();
    else
        delete waker_;
    waker_ = nullptr;
}

void LineStream::scheduleLocked() {
    if (scheduled_)
        return;
    scheduled_ = true;
    // Posted while the lock is held: close() cannot run in between, so the waker is a live object here. The event is
    // made here and handed over before it is posted, which ThreadSanitizer sees (Qt's event queue has its own lock).
    auto* event = new QEvent(Waker::drainEvent);
    HandOver::release(waker_);
    QCoreApplication::postEvent(waker_, event);
}

void LineStream::drain() {
    std::vector<Item> items;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
        scheduled_ = false;
    }
    // An item may close the queue (its work ends the receiver's life, or quits): the ones after it are dropped, so
    // nothing runs against a receiver that is going. open is looked at before each item for that.
    for (Item& item : items) {
        {
            std::lock_guard lock(mutex_);
            if (!receiver_)
                return;
            draining_ = true;
        }
        if (auto* run = std::get_if<Lines>(&item))
            sink_(run->lines, run->count, run->step);
        else
            std::get<Work>(item)();
        std::lock_guard lock(mutex_);
        draining_ = false;
    }
}
