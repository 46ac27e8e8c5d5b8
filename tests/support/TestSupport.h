#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Shared helpers for every test, core and application alike. Every test process runs isolated (see isolate()).
namespace TestSupport {

// Gives this process its own temporary HOME (and with it its own settings, logs and installations), no XDG folders
// of the user, a private runtime folder, the fake docker first on PATH, ORVANTIC_REPORT_URL on a closed local port
// and English messages. Called by both test mains before the application object exists; the folder lives as long
// as the returned object (null when it cannot be made).
std::unique_ptr<QTemporaryDir> isolate();

// Where isolate() points the failure reports: a local port nothing answers on.
inline constexpr const char* closedReportUrl = "http://127.0.0.1:9/api/install-report";

// Text from a UTF-8 string literal.
inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QString sourceDir();
QString fixturesDir();
QString fakeBinDir();      // holds the fake docker
QString builtPayloadDir(); // the payload the build copied next to the program
QString home();            // this process's temporary HOME

// Writes a file (creating folders), with the given permissions when mode is not 0.
void writeFile(const QString& path, const QByteArray& content, int mode = 0);
QByteArray readFile(const QString& path);
int fileMode(const QString& path); // permission bits

// Runs the event loop until pred is true or the time is up; answers pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// Lets a limit of the product's run out, several times over: for a test that shows what does not happen when it
// does. Only once a condition has shown that the limit's time is running, never instead of waiting for one.
void outlast(std::chrono::milliseconds limit);

// The threads of this process as the system counts them (/proc/self/task); -1 where it cannot tell.
int threadCount();
// True once this process has exactly count threads again: a thread that was joined is gone from the system's count at
// once, but its entry may linger for a moment after the join returned, so this looks for up to half a second.
bool threadCountIs(int count);

// This process's environment for a child (a payload script, the program) run against the fake docker in its plain
// mode: no FAKE_DOCKER_* setting and no run setting inherited from the caller (the administrator password, the
// Compose project, the report), every docker call logged to dockerLog.
QProcessEnvironment fakeDockerEnvironment(const QString& dockerLog);

// Names a table's case by its name in test listings and failure messages, instead of its bytes. A test file brings
// it beside its case type with `using TestSupport::PrintTo;`.
template <typename Case>
requires requires(std::ostream& os, const Case& c) {
    os << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// What a finished child process left: its status (the exit code; -1 when it did not start, -2 when it was killed
// after the time-out, -3 when it crashed) and everything it wrote.
struct ProcessRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
    std::string transcript() const; // status, stdout and stderr, for a failure message

    // The lines of a child's output (a last line without its newline counts, a final newline adds no empty line).
    static QStringList linesOf(const QByteArray& bytes);
    QStringList outLines() const { return linesOf(out); }
    QStringList errLines() const { return linesOf(err); }
};

// Runs program to its end with the given environment (and working folder, when not empty); kills it after timeoutMs.
ProcessRun runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                      const QString& workDir = {}, int timeoutMs = 120000);

// Two different local ports nothing listens on right now (both are held open until both are known).
std::pair<int, int> freePorts();

} // namespace TestSupport
