#pragma once

#include <QtGlobal>

// Sizes shown to the user are gigabytes of 2^30 bytes.
namespace Units {

constexpr qint64 bytesPerGiB = qint64(1) << 30;

constexpr double gib(qint64 bytes) {
    return double(bytes) / double(bytesPerGiB);
}

} // namespace Units
