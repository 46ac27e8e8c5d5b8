#pragma once

#include <QSet>

#include <functional>

namespace PortProbe {

// How long a probe waits for the connection to be accepted.
constexpr int timeoutMs = 500;

// True when something accepts TCP connections on 127.0.0.1 at the port. Blocks for at most timeoutMs.
bool isBusy(int port);

// The first of start, start+step, … (at most 50) that is neither avoided nor busy; start when all are.
int firstFree(int start, int step, const QSet<int>& avoid, const std::function<bool(int)>& busy = isBusy);

} // namespace PortProbe
