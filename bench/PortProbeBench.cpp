// How long PortProbe::isBusy takes: a closed port must answer at once (refused), an open one after one handshake.
#include "Config/PortProbe.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback listener on a port the kernel picks; its port, or 0.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1024) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd >= 0)
            ::close(fd);
    }
    // Takes the connections the probe made, so the backlog never fills.
    void drain() const {
        timeval none{};
        fd_set set;
        for (;;) {
            FD_ZERO(&set);
            FD_SET(fd, &set);
            if (::select(fd + 1, &set, nullptr, nullptr, &none) <= 0)
                return;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            ::close(c);
        }
    }
};

void closedPort(benchmark::State& state) {
    int port = 0;
    {
        const Listener l; // the port it had is closed again once it is gone
        port = l.port;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PortProbe::isBusy(port));
    state.counters["busy"] = PortProbe::isBusy(port) ? 1 : 0;
}

void openPort(benchmark::State& state) {
    const Listener l;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PortProbe::isBusy(l.port));
        state.PauseTiming();
        l.drain();
        state.ResumeTiming();
    }
    state.counters["busy"] = PortProbe::isBusy(l.port) ? 1 : 0;
}

} // namespace

BENCHMARK(closedPort)->Unit(benchmark::kMicrosecond);
BENCHMARK(openPort)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
