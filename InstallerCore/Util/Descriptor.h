#pragma once

#include <QByteArrayView>

namespace Descriptor {

// What writeAllCounted() got done: how many bytes were written, and the errno of the write that failed (0 when every
// byte was written).
struct Written {
    qsizetype bytes = 0;
    int error = 0;
};

// Writes every byte to the descriptor: short writes are continued, EINTR retried, and a descriptor left non-blocking
// is waited for. Stops at the first failure (the reader is gone, the disk is full, …): a write that takes nothing
// without saying why counts as EIO, and so does a wait for the descriptor that poll() cannot do.
Written writeAllCounted(int fd, QByteArrayView bytes);

// The same, answering only whether every byte was written.
bool writeAll(int fd, QByteArrayView bytes);

} // namespace Descriptor
