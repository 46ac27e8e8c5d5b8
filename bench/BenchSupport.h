#pragma once
// What the wizard benchmarks share: a scratch folder, a payload around a given install script, and the measure of
// how long the main thread was ever kept from the user during a run.
#include "Model/WizardModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

// One temporary folder for the whole benchmark process.
inline QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Writes a payload into dir: install.sh (executable) with the given body, a VERSION and a two-language licence.
inline QString writePayload(const QString& dir, const QString& installScript) {
    QDir().mkpath(dir);
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    };
    write(QStringLiteral("install.sh"), installScript.toUtf8());
    ::chmod(QFile::encodeName(dir + QStringLiteral("/install.sh")).constData(), 0755);
    write(QStringLiteral("VERSION"), "1.0.0\n");
    write(QStringLiteral("LICENSE.md"), "# Lisans\n\nMetin.\n---\n# Licence\n\nText.\n");
    return dir;
}

// Starts the run of a model standing on the summary page and spins the event loop until the finish page, answering
// the longest time between two turns of a 1 ms timer.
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
