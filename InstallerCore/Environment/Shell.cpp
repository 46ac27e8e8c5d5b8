#include "Shell.h"

#include "ChildProcess.h"
#include "DockerLocator.h"
#include "Platform/Platform.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace Shell {

namespace {

// What the reader hands to the caller. Shared: a reader still blocked after a time-out keeps it alive on its own.
struct ResultCell {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QByteArray bytes;
};

constexpr std::chrono::milliseconds graceAfterTerminate{2000};

void readToEnd(int fd, const std::shared_ptr<ResultCell>& cell) {
    QByteArray collected;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ChildProcess::readSome(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        collected.append(chunk, qsizetype(n));
    }
    ::close(fd);
    {
        const std::lock_guard<std::mutex> lock(cell->mutex);
        cell->bytes = std::move(collected);
        cell->finished = true;
    }
    cell->done.notify_all();
}

QMap<QString, QString> childEnvironment(const std::optional<QMap<QString, QString>>& env) {
    QMap<QString, QString> result = env ? *env : Platform::processEnvironment();
    const auto path = result.constFind(QStringLiteral("PATH"));
    const std::optional<QString> inherited = path == result.constEnd() ? std::nullopt : std::optional(*path);
    result.insert(QStringLiteral("PATH"), DockerLocator::searchPath(Platform::homeDir(), inherited));
    return result;
}

// Reaps a child we stopped waiting for, so it does not stay a zombie once it ends.
void reapLater(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return;
    std::thread([pid] { ChildProcess::waitForExit(pid); }).detach();
}

} // namespace

Result run(const QString& executable, const QStringList& arguments, const std::optional<QMap<QString, QString>>& env,
           double timeoutSeconds) {
    ChildProcess::Options options;
    options.executable = executable;
    options.arguments = arguments;
    options.environment = childEnvironment(env);

    const ChildProcess::Started child = ChildProcess::start(options);
    if (!child.ok())
        return {-1, ChildProcess::errorText(child.error)};

    auto cell = std::make_shared<ResultCell>();
    std::thread(readToEnd, child.outputFd, cell).detach();

    using Clock = std::chrono::steady_clock;
    const double seconds = timeoutSeconds > 0 ? timeoutSeconds : 0.0;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    std::unique_lock<std::mutex> lock(cell->mutex);
    if (!cell->done.wait_until(lock, deadline, [&] { return cell->finished; })) {
        lock.unlock();
        ::kill(child.pid, SIGTERM);
        lock.lock();
        cell->done.wait_for(lock, graceAfterTerminate, [&] { return cell->finished; });
        const QByteArray collected = cell->finished ? cell->bytes : QByteArray();
        lock.unlock();
        reapLater(child.pid);
        return {-2, QString::fromUtf8(collected)};
    }
    const QByteArray collected = std::move(cell->bytes);
    lock.unlock();
    return {ChildProcess::waitForExit(child.pid), QString::fromUtf8(collected)};
}

} // namespace Shell
