#pragma once

#include <QByteArrayView>

namespace Descriptor {

// Writes every byte to the descriptor: short writes are continued, EINTR retried, and a descriptor left
// non-blocking is waited for. False when the descriptor refuses them (the reader is gone, the disk is full, …).
bool writeAll(int fd, QByteArrayView bytes);

} // namespace Descriptor
