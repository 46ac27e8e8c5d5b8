#pragma once
// One-shot background work: a function runs on a pool thread and its result comes back to the calling thread.

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Background {

namespace detail {
// Runs work on one of pool's threads, then finished on context's thread, unless context is gone by then.
void start(QThreadPool& pool, QObject& context, std::function<void()> work, std::function<void()> finished);
} // namespace detail

// Runs work() on one of pool's threads; once it has returned, done(result) runs on context's thread (done() for
// work that returns nothing), from its event loop. When context is destroyed before that, done never runs: the work
// still runs to its end, and its result is dropped. The pool's owner waits for the work when it goes (the wizard's
// model does, ending the short commands the work runs, so a command that hangs holds up nothing for long).
//
// Call on context's thread. work and done are copied; work must not touch context, done may. What work captures
// is handed over to the pool thread, and its result back, in a way ThreadSanitizer sees (the system's Qt is not
// built with it, so its own locks are invisible to it); this costs nothing without it.
template <typename Work, typename Done> void run(QThreadPool& pool, QObject& context, Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        detail::start(pool, context, std::move(work), std::move(done));
    } else {
        auto result = std::make_shared<std::optional<Result>>();
        detail::start(
            pool, context, [result, work = std::move(work)]() mutable { result->emplace(work()); },
            [result, done = std::move(done)]() mutable { done(std::move(**result)); });
    }
}

} // namespace Background
