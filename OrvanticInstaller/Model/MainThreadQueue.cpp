#include "MainThreadQueue.h"

#include "Engine/LogParser.h"
#include "WizardModel.h"

#include <QMetaObject>

MainThreadQueue::MainThreadQueue(WizardModel* model) : model_(model) {}

void MainThreadQueue::postLine(const QString& line) {
    // A heading holds "==> " after cleaning, which only removes characters: a line without '>' cannot be one.
    std::optional<QString> step = line.contains(QLatin1Char('>')) ? LogParser::step(line) : std::nullopt;
    std::lock_guard lock(mutex_);
    if (!model_)
        return;
    if (items_.empty() || !std::holds_alternative<Lines>(items_.back()))
        items_.emplace_back(Lines());
    Lines& run = std::get<Lines>(items_.back());
    run.lines.append(line);
    ++run.count;
    if (step)
        run.step = std::move(step);
    // Only the newest maxLines of a run can stay in the model: drop the older ones in halves, so a line costs
    // the same however long the run grows while the main thread is busy.
    if (run.lines.size() >= 2 * WizardModel::maxLines)
        run.lines.remove(0, run.lines.size() - WizardModel::maxLines);
    scheduleLocked();
}

void MainThreadQueue::post(Work work) {
    std::lock_guard lock(mutex_);
    if (!model_)
        return;
    items_.emplace_back(std::move(work));
    scheduleLocked();
}

bool MainThreadQueue::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return model_ == nullptr; });
    return model_ != nullptr;
}

bool MainThreadQueue::isOpen() const {
    std::lock_guard lock(mutex_);
    return model_ != nullptr;
}

void MainThreadQueue::close() {
    {
        std::lock_guard lock(mutex_);
        model_ = nullptr;
        items_.clear();
    }
    wake_.notify_all();
}

void MainThreadQueue::scheduleLocked() {
    if (scheduled_)
        return;
    scheduled_ = true;
    // Posted while the lock is held: close() cannot run in between, so model_ is a live object here. If it is
    // destroyed before the call runs, Qt drops the call together with the object's other posted events.
    QMetaObject::invokeMethod(
        model_, [this] { drain(); }, Qt::QueuedConnection);
}

void MainThreadQueue::drain() {
    std::vector<Item> items;
    WizardModel* model = nullptr;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
        scheduled_ = false;
        model = model_;
    }
    if (!model)
        return;
    for (Item& item : items) {
        if (auto* run = std::get_if<Lines>(&item))
            model->append(run->lines, run->count, run->step);
        else
            std::get<Work>(item)(*model);
    }
}
