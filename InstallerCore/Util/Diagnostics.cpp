#include "Diagnostics.h"

#include <cstdio>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcRun, "orvantic.run", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChecks, "orvantic.checks", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReport, "orvantic.report", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSignals, "orvantic.signals", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "orvantic.files", QtInfoMsg)

namespace Diagnostics {

namespace {

struct RunLog {
    std::mutex mutex;
    LogWriter write;
    std::uint64_t token = 0;
    std::uint64_t lastToken = 0;
};

// Never destroyed: a message may come while the program's statics are being destroyed.
RunLog& runLog() {
    static RunLog* const log = new RunLog;
    return *log;
}

// Set while this thread forwards a message into the run's log: what the writer logs is not forwarded again.
thread_local bool forwarding = false;

bool ours(const QMessageLogContext& context) {
    return context.category && std::strncmp(context.category, "orvantic.", 9) == 0;
}

const char* typeName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = line(type, context, message).toUtf8() + '\n';
    // Standard error is where a failure would be reported, and logging one here would come back to this handler:
    // a short write or a failed flush is left as it is.
    (void)std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    (void)std::fflush(stderr);
    if (type == QtDebugMsg || type == QtInfoMsg || !ours(context) || forwarding)
        return;
    LogWriter write;
    {
        RunLog& log = runLog();
        const std::lock_guard<std::mutex> lock(log.mutex);
        write = log.write;
    }
    if (!write)
        return;
    forwarding = true;
    write(text);
    forwarding = false;
}

// glibc's strerror_r answers the text (perhaps not in buf); the POSIX one answers 0 and fills buf.
[[maybe_unused]] const char* strerrorResult(const char* text, const char*) {
    return text;
}
[[maybe_unused]] const char* strerrorResult(int result, const char* buf) {
    return result == 0 ? buf : nullptr;
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] { qInstallMessageHandler(handle); });
}

QString line(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!ours(context))
        return qFormatLogMessage(type, context, message);
    return QStringLiteral("orvantic-installer: ") + QLatin1String(typeName(type)) + QStringLiteral(": ") +
           QLatin1String(context.category) + QStringLiteral(": ") + message;
}

std::uint64_t openRunLog(LogWriter write) {
    RunLog& log = runLog();
    const std::lock_guard<std::mutex> lock(log.mutex);
    std::swap(log.write, write); // the older writer goes once the lock is released
    log.token = ++log.lastToken;
    return log.token;
}

void closeRunLog(std::uint64_t token) {
    LogWriter closed; // released outside the lock: it may hold the last reference to its run
    RunLog& log = runLog();
    {
        const std::lock_guard<std::mutex> lock(log.mutex);
        if (token == 0 || log.token != token)
            return;
        closed = std::move(log.write);
        log.write = nullptr;
        log.token = 0;
    }
}

QString errorText(int error) {
    char buf[256];
    buf[0] = '\0';
    const char* text = strerrorResult(::strerror_r(error, buf, sizeof buf), buf);
    if (!text || !*text)
        return QStringLiteral("error %1").arg(error);
    return QString::fromLocal8Bit(text);
}

} // namespace Diagnostics
