#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <functional>

// The program's own diagnostics, one logging category per concern. Debug messages are off unless QT_LOGGING_RULES
// turns them on; warnings and worse are always shown.
Q_DECLARE_LOGGING_CATEGORY(lcRun)     // "orvantic.run": the script runner, the engine, the run's log
Q_DECLARE_LOGGING_CATEGORY(lcChecks)  // "orvantic.checks": the short commands (docker info, the copy, …)
Q_DECLARE_LOGGING_CATEGORY(lcReport)  // "orvantic.report": the failure report, its file and its upload
Q_DECLARE_LOGGING_CATEGORY(lcSignals) // "orvantic.signals": the quit signals and the pipes that wake waiting threads
Q_DECLARE_LOGGING_CATEGORY(lcFiles)   // "orvantic.files": files and folders the program reads or writes

namespace Diagnostics {

// Installs the program's message handler (once; later calls do nothing). Every message goes to standard error as
// one line (see line()); a warning or worse of the program's own categories also goes, as the same line, into the
// log of the run that is open (openRunLog), if one is.
void install();

// "orvantic-installer: warning: orvantic.run: <message>" for the program's own categories; Qt's own format
// (qFormatLogMessage) for any other.
QString line(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Where the program's own warnings go while a run's log is open: write gets one line (ending with "\n") from whatever
// thread logged it, never while that thread holds a lock of its own that write takes (write must not log either:
// what it logs is not forwarded again). The newest open log is the one written; answers a token for closeRunLog.
using LogWriter = std::function<void(const QByteArray& line)>;
std::uint64_t openRunLog(LogWriter write);
// The log of that token is closed; nothing when a newer one has been opened since.
void closeRunLog(std::uint64_t token);

// The system's text for an errno value ("No space left on device"); safe on any thread (strerror_r).
QString errorText(int error);

} // namespace Diagnostics
