#include "Background.h"

#include <QRunnable>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ORVANTIC_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANTIC_TSAN 1
#endif
#endif

#ifdef ORVANTIC_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

class Task final : public QRunnable {
public:
    explicit Task(std::function<void()> work) : work_(std::move(work)) {}

    // Called before the pool takes the task: everything this thread wrote so far is the task's to read.
    void handOver() {
#ifdef ORVANTIC_TSAN
        __tsan_release(this);
#endif
    }

    void run() override {
#ifdef ORVANTIC_TSAN
        __tsan_acquire(this);
#endif
        work_();
    }

private:
    std::function<void()> work_;
};

} // namespace

namespace Background {

void start(QThreadPool& pool, std::function<void()> work) {
    auto* task = new Task(std::move(work)); // the pool deletes it once it has run
    task->handOver();
    pool.start(task);
}

} // namespace Background
