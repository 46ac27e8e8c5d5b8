#pragma once

// Work that hangs until the test lets it go, as a network volume or a port that no longer answers: the file system
// and the port probe the wizard model is given, with every call of interest waiting at a gate.

#include "Platform/FileSystem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Calls wait at the gate until the test opens it, or 5 s pass (so a call made on the main thread cannot hang the
// test for good). Shared by what waits at it, so a worker that outlives the test finds it still there.
class Gate {
public:
    void pass() const {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
        --waiting_;
        ++passed_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // A call waits at the gate right now.
    bool waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    int passed() const {
        std::lock_guard lock(mutex_);
        return passed_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
    mutable int waiting_ = 0;
    mutable int passed_ = 0;
};

// The real file system, but every read of a .env waits at the gate.
class GatedFileSystem : public FileSystem {
public:
    std::optional<QByteArray> read(const QString& path) const override {
        if (path.endsWith(QLatin1String("/.env")))
            gate_->pass();
        return FileSystem::read(path);
    }
    void open() { gate_->open(); }
    bool readerWaiting() const { return gate_->waiting(); }
    int reads() const { return gate_->passed(); }

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// A port probe whose every call waits at the gate; a port counts as taken when it is in busy. It records the ports
// it was asked about.
class GatedProbe {
public:
    explicit GatedProbe(QSet<int> busy) : state_(std::make_shared<State>()) { state_->busy = std::move(busy); }

    std::function<bool(int)> probe() const {
        return [state = state_](int port) {
            {
                std::lock_guard lock(state->mutex);
                state->asked.append(port);
            }
            state->gate.pass();
            return state->busy.contains(port);
        };
    }
    void open() { state_->gate.open(); }
    bool waiting() const { return state_->gate.waiting(); }
    QList<int> asked() const {
        std::lock_guard lock(state_->mutex);
        return state_->asked;
    }

private:
    struct State {
        Gate gate;
        QSet<int> busy; // never changed once shared
        mutable std::mutex mutex;
        QList<int> asked;
    };
    std::shared_ptr<State> state_;
};
