#include "platform/ui/Worker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct WorkerRecord {
    QObject *ownerAddress = nullptr;
    // Made on the starting thread while the owner surely lives; the worker's own steps use it, so
    // they never have to look at the owner from the worker thread.
    QPointer<QObject> owner;
    std::thread thread;
    bool finished = false;
};

struct PendingStep {
    std::function<void()> fn;
    bool guarded = false;
    QPointer<QObject> guard;
    std::exception_ptr error;
    bool done = false;
};

// One lock for the worker list and the step queue; the condition wakes whoever waits for a step to be
// served, a step to arrive (the shut-down wait) or a worker to end.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::shared_ptr<WorkerRecord>> workers;
    std::deque<std::shared_ptr<PendingStep>> steps;
};

// Never destroyed: a thread still running while the process ends must not meet a destroyed registry,
// and a joinable std::thread must not be destroyed.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

thread_local WorkerRecord *currentWorker = nullptr;

bool onGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void runStep(PendingStep &step)
{
    if (step.guarded && step.guard.isNull())
        return;
    try {
        step.fn();
    } catch (...) {
        step.error = std::current_exception();
    }
}

void finishStep(Registry &reg, const std::shared_ptr<PendingStep> &step)
{
    std::lock_guard lock(reg.mutex);
    step->done = true;
    reg.changed.notify_all();
}

// Serves every queued step on the GUI thread. A step may open a modal box whose event loop serves
// the steps of other workers meanwhile; each step is taken off the queue before it runs.
void serveQueuedSteps()
{
    Registry &reg = registry();
    for (;;) {
        std::shared_ptr<PendingStep> step;
        {
            std::lock_guard lock(reg.mutex);
            if (reg.steps.empty())
                return;
            step = reg.steps.front();
            reg.steps.pop_front();
        }
        runStep(*step);
        finishStep(reg, step);
    }
}

// Joins the threads of workers that have returned. Called with the lock held; the joins are quick
// because a finished worker has nothing left to do but leave its thread.
std::list<std::shared_ptr<WorkerRecord>> takeFinished(Registry &reg)
{
    std::list<std::shared_ptr<WorkerRecord>> finished;
    for (auto it = reg.workers.begin(); it != reg.workers.end();) {
        if ((*it)->finished) {
            finished.push_back(*it);
            it = reg.workers.erase(it);
        } else {
            ++it;
        }
    }
    return finished;
}

void joinAll(std::list<std::shared_ptr<WorkerRecord>> &records)
{
    for (const auto &record : records) {
        if (record->thread.joinable())
            record->thread.join();
    }
}

class CloseGuard : public QObject
{
public:
    explicit CloseGuard(QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_retry(new QTimer(this))
    {
        setObjectName(QStringLiteral("paylumoCloseGuard"));
        m_retry->setInterval(10);
        connect(m_retry, &QTimer::timeout, this, &CloseGuard::closeOnceIdle);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isCloseRequest(watched, event) || !HasRunningWorkerWithin(m_window))
            return false;
        event->ignore();
        // A key or click that asked for the close is never lost without a word: the close is
        // carried out, with whatever the window asks first, as soon as the work has ended.
        m_retry->start();
        return true;
    }

private:
    // A dialog answers Esc by hiding itself without a close event, so Esc counts as a close request.
    static bool isCloseRequest(QObject *watched, QEvent *event)
    {
        if (event->type() == QEvent::Close)
            return true;
        return event->type() == QEvent::KeyPress && qobject_cast<QDialog *>(watched)
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    }

    void closeOnceIdle()
    {
        if (HasRunningWorkerWithin(m_window))
            return;
        m_retry->stop();
        // The operator has gone on meanwhile when another modal window is up; a window already
        // closed by its work has nothing left to close.
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_window->isVisible() || (modal && modal != m_window))
            return;
        m_window->close();
    }

    QWidget *m_window;
    QTimer *m_retry;
};

} // namespace

void StartWorker(QObject *owner, std::function<void()> fn)
{
    if (auto *window = qobject_cast<QWidget *>(owner); window && window->thread() == QThread::currentThread())
        RefuseCloseWhileWorking(window);

    Registry &reg = registry();
    auto record = std::make_shared<WorkerRecord>();
    record->ownerAddress = owner;
    record->owner = owner;

    std::list<std::shared_ptr<WorkerRecord>> finished;
    {
        std::lock_guard lock(reg.mutex);
        finished = takeFinished(reg);
        reg.workers.push_back(record);
        // The thread starts under the lock, so the record is complete before the worker can look at it.
        record->thread = std::thread([record, fn = std::move(fn)] {
            currentWorker = record.get();
            try {
                fn();
            } catch (const std::exception &error) {
                qWarning("worker ended by an exception: %s", error.what());
            } catch (...) {
                qWarning("worker ended by an unknown exception");
            }
            currentWorker = nullptr;
            Registry &reg = registry();
            std::lock_guard lock(reg.mutex);
            record->finished = true;
            reg.changed.notify_all();
        });
    }
    joinAll(finished);
}

bool HasRunningWorker(const QObject *owner)
{
    Registry &reg = registry();
    std::lock_guard lock(reg.mutex);
    for (const auto &record : reg.workers) {
        if (!record->finished && record->ownerAddress == owner && !record->owner.isNull())
            return true;
    }
    return false;
}

bool HasRunningWorkerWithin(const QWidget *window)
{
    Registry &reg = registry();
    std::lock_guard lock(reg.mutex);
    for (const auto &record : reg.workers) {
        if (record->finished)
            continue;
        // On the GUI thread a live QPointer is safe to follow: objects die only here.
        for (const QObject *object = record->owner.data(); object; object = object->parent()) {
            if (object == window)
                return true;
        }
    }
    return false;
}

int RunningWorkerCount()
{
    Registry &reg = registry();
    std::lock_guard lock(reg.mutex);
    int count = 0;
    for (const auto &record : reg.workers)
        count += record->finished ? 0 : 1;
    return count;
}

void WaitForAllWorkers()
{
    Q_ASSERT(!currentWorker);
    Registry &reg = registry();
    const bool serveSteps = onGuiThread();
    std::unique_lock lock(reg.mutex);
    for (;;) {
        if (serveSteps && !reg.steps.empty()) {
            std::shared_ptr<PendingStep> step = reg.steps.front();
            reg.steps.pop_front();
            lock.unlock();
            runStep(*step);
            lock.lock();
            step->done = true;
            reg.changed.notify_all();
            continue;
        }
        bool running = false;
        for (const auto &record : reg.workers)
            running = running || !record->finished;
        if (!running)
            break;
        reg.changed.wait(lock);
    }
    std::list<std::shared_ptr<WorkerRecord>> finished = takeFinished(reg);
    lock.unlock();
    joinAll(finished);
}

void UiStep(QObject *ctx, std::function<void()> fn)
{
    auto step = std::make_shared<PendingStep>();
    step->fn = std::move(fn);
    step->guarded = ctx != nullptr;
    if (ctx) {
        if (currentWorker && currentWorker->ownerAddress == ctx)
            step->guard = currentWorker->owner;
        else
            step->guard = ctx;
    }

    if (onGuiThread()) {
        if (step->guarded && step->guard.isNull())
            return;
        step->fn();
        return;
    }

    Registry &reg = registry();
    {
        std::unique_lock lock(reg.mutex);
        reg.steps.push_back(step);
        reg.changed.notify_all();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { serveQueuedSteps(); }, Qt::QueuedConnection);
        reg.changed.wait(lock, [&] { return step->done; });
    }
    if (step->error)
        std::rethrow_exception(step->error);
}

void RefuseCloseWhileWorking(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("paylumoCloseGuard"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new CloseGuard(window));
}
