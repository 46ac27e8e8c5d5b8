#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Shared helpers for the tests. Every test process runs with its own temporary HOME (and XDG folders),
// the fake docker first on PATH, the offscreen platform and ORVANTIC_REPORT_URL pointing at a closed local port.
namespace TestSupport {

QString sourceDir();
QString fixturesDir();
QString fakeBinDir();      // holds the fake docker
QString builtPayloadDir(); // the payload the build copied next to the program
QString installerBinary(); // the built program
QString home();            // this process's temporary HOME

// Writes a file (creating folders), with the given permissions when mode is not 0.
void writeFile(const QString& path, const QByteArray& content, int mode = 0);
QByteArray readFile(const QString& path);
int fileMode(const QString& path); // permission bits

// Runs the event loop until pred is true or the time is up; answers pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

} // namespace TestSupport
