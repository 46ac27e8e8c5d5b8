#include "Background.h"

#include "HandOver.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QRunnable>

#include <utility>

namespace {

// What the pool thread and the context's thread share: both hold it, so it lives until the last of them is done.
struct Job {
    std::function<void()> work;
    std::function<void()> finished;
};

// The pool's task: runs the work and then reports the promise finished, which the watcher on the context's thread
// hears about. The pool deletes it once it has run; one deleted unrun reports the promise cancelled.
class Task final : public QRunnable {
public:
    explicit Task(std::shared_ptr<Job> job) : job_(std::move(job)) {}

    QFuture<void> future() { return promise_.future(); }

    void run() override {
        HandOver::acquire(this); // the address, not a member: nothing of the task is read before
        promise_.start();
        job_->work();
        HandOver::release(job_.get());
        promise_.finish();
    }

private:
    std::shared_ptr<Job> job_;
    QPromise<void> promise_;
};

} // namespace

namespace Background::detail {

void start(QThreadPool& pool, QObject& context, std::function<void()> work, std::function<void()> finished) {
    auto job = std::make_shared<Job>(Job{std::move(work), std::move(finished)});
    auto* task = new Task(job); // the pool deletes it once it has run
    // A child of the context: when the context goes, the watcher goes with it, and with it the call below and any
    // notice of the end already on its way.
    auto* watcher = new QFutureWatcher<void>(&context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, job] {
        watcher->deleteLater();
        if (watcher->isCanceled())
            return; // the task was deleted without running
        HandOver::acquire(job.get());
        job->finished();
    });
    watcher->setFuture(task->future());
    HandOver::release(task);
    pool.start(task);
}

} // namespace Background::detail
