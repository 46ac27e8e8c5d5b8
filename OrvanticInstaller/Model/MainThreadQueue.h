#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class WizardModel;

// Hands work from any thread to a WizardModel on the main thread, in posting order.
//
// Posters append to a pending list under a lock; the first post into an empty list schedules ONE queued call on the
// main thread, which takes the whole list and applies it. Output lines, which can arrive by the million, are
// gathered into runs: the main thread applies a run in one step (one change notification), and a run never holds
// much more than the model keeps, since older lines would be dropped anyway. The step title of a line is read on the
// posting thread.
//
// Only the model's destructor closes the queue (on the main thread, under the lock): afterwards nothing is posted
// and sleeping workers wake up. Calls already queued for the model are discarded by Qt with the model itself, so
// posted work never touches a model that is gone. Workers hold the queue, never the model.
class MainThreadQueue {
public:
    using Work = std::function<void(WizardModel&)>;

    explicit MainThreadQueue(WizardModel* model);

    // Any thread.
    void postLine(const QString& line);
    void post(Work work);
    // Waits for the duration, or less when the queue is closed; answers whether it is still open.
    bool sleepFor(std::chrono::milliseconds duration);
    bool isOpen() const;

    // Main thread, from the model's destructor.
    void close();

private:
    struct Lines {
        QStringList lines;
        qint64 count = 0; // lines posted into this run, including the ones dropped from its front
        std::optional<QString> step;
    };
    using Item = std::variant<Lines, Work>;

    void scheduleLocked();
    void drain();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    WizardModel* model_;
    std::vector<Item> items_;
    bool scheduled_ = false;
};
