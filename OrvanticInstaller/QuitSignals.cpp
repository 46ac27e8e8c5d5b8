#include "QuitSignals.h"

#include <QSocketNotifier>

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (!pipe_.active())
        return;
    notifier_ = new QSocketNotifier(pipe_.readFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
}

QuitSignals::~QuitSignals() {
    // The notifier goes before the pipe it watches is closed.
    delete notifier_;
    notifier_ = nullptr;
}

void QuitSignals::drain() {
    // The pipe never blocks (QuitPipe), so neither does this.
    for (const int signal : pipe_.take())
        Q_EMIT received(signal, ++count_);
}
