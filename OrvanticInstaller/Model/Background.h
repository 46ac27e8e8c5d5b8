#pragma once
// Starting work on a pool thread.

#include <QThreadPool>

#include <functional>

namespace Background {

// Runs work on one of pool's threads. The pool hands the work over under a lock of its own; this also marks the
// hand-over in a way ThreadSanitizer sees, since the system's Qt is not built with it (and costs nothing without it).
void start(QThreadPool& pool, std::function<void()> work);

} // namespace Background
