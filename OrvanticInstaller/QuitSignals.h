#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl-C in the terminal that started the window, `kill`) turned into a signal
// of this object on the main thread: the handler only writes the signal's number into a pipe, whose reading end a
// socket notifier watches. One object per process; while it exists the three signals no longer end the program by
// themselves, and when it goes their default actions come back.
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

    QSocketNotifier* notifier_ = nullptr;
    int count_ = 0;
};
