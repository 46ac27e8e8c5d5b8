#pragma once

#include "QuitPipe.h"

#include <QObject>

class QSocketNotifier;

// The quit signals (QuitPipe) as a signal of this object on the main thread: a socket notifier watches the pipe's
// reading end and the event loop takes what arrives. One object per process; while it exists SIGTERM, SIGINT and
// SIGHUP no longer end the program by themselves, and when it goes their default actions come back.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then keep their default actions).
    bool active() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // One of the signals arrived; count says how many have arrived so far (1 for the first).
    void received(int signal, int count);

private:
    void drain();

    QuitPipe pipe_;
    QSocketNotifier* notifier_ = nullptr;
    int count_ = 0;
};
