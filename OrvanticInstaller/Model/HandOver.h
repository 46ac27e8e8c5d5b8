#pragma once
// Hand-overs between threads that ThreadSanitizer cannot see by itself: they go through Qt's own locks (the thread
// pool's, the event queue's), and the system's Qt is not built with it. Each costs nothing without it.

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

namespace HandOver {

// Everything this thread wrote so far is for the thread that next takes over the same address.
inline void release([[maybe_unused]] const void* address) {
#ifdef ORVANTIC_TSAN
    __tsan_release(const_cast<void*>(address));
#endif
}

// Everything the threads that released the address wrote before is this thread's to read.
inline void acquire([[maybe_unused]] const void* address) {
#ifdef ORVANTIC_TSAN
    __tsan_acquire(const_cast<void*>(address));
#endif
}

} // namespace HandOver
