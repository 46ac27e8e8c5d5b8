#pragma once
// Starts the run of a model standing on the summary page and spins the event loop until the finish page, answering
// the longest time between two turns of a 1 ms timer: how long the main thread was ever kept from the user.
#include "Model/WizardModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

inline double longestStallMsOfRun(WizardModel& model) {
    QEventLoop loop;
    QElapsedTimer sinceTurn;
    double gapMs = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gapMs = std::max(gapMs, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
        if (model.page() == WizardModel::Page::finish)
            loop.quit();
    });
    model.next(); // starts the run
    sinceTurn.start();
    tick.start();
    loop.exec();
    return gapMs;
}
