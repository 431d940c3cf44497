#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class ActivityIndicator;
class QObject;
namespace grid {
class DataGrid;
}

// A window's load or save, run on a worker behind the wait window (or another wait display, below):
//   1. the wait window shows waitText and the window is disabled (and cannot be closed), before
//      RunJob returns, so a second click cannot start the job twice;
//   2. work runs on the worker: it touches no widget and no table a view shows, and returns what
//      the window needs (a table of its own, a failure text, ...);
//   3. the wait window goes and the window is enabled again, on every path;
//   4. done(result) runs on the GUI thread, unless the window is gone;
//   5. a list window's grid (options.grid with focusFirstRow) focuses its first row when it has rows;
//      a window behind the one the operator works in only makes that row current, and no job
//      that ends moves the focus (or the activation) into a window behind.
// When work (or done) throws, the exception is written to the error log under siteCode and the user
// sees failureText instead of the result (nothing when failureText is empty, as for most loads):
// an unexpected failure is never taken for success.
//
//   RunJob(this, {WaitSavingText, QStringLiteral("T_12102"), QStringLiteral("保存失败！")},
//          [rows] { return SaveGridConfig(rows, name, staffId); },
//          [this](const QString &failure) { ShowInfoBox(failure.isEmpty() ? QStringLiteral("保存成功！") : failure); });
//
//   RunJob(this, {WaitLoadingText, QStringLiteral("T_12101")},
//          [name] { return LoadGridConfig(name, 0); },
//          [this](GridLayout layout) { FDM_Master1.copyFrom(layout.rows); });
//
// A frame that stays usable while its list loads, where only the newest of its loads counts
// (m_loads a JobSequence member of the window, AID_PopData its indicator):
//   JobOptions options{{}, QStringLiteral("T_12201")};
//   options.indicator = AID_PopData;   // or options.ownWait = [this](bool on) { ... };
//   options.sequence = &m_loads;
//   RunJob(this, options, [=] { return LoadRows(text); }, [this](const db::MemTable &rows) { FDM_Pop = rows; });
// Work of no window of its own (a data module's backup) passes its QObject: the main window is the one
// disabled behind the wait window.
//
// Work that reports as it goes (a download's progress) takes a JobProgress and hands it a step for
// the window; the step runs on the GUI thread while the window lives and the job is not overtaken:
//   RunJob(this, options, [](const JobProgress &progress) {
//       return Download([&](qint64 received) { progress.show([received] { ... }); });
//   }, done);
// Called on the GUI thread.

// The jobs of one kind of a window (its list loads, say), newest wins: every job started with the
// sequence takes the next number, and the result of a job overtaken by a newer one is dropped. A
// member of the window the jobs run for; only the GUI thread touches it.
// Jobs that belong together (a slip's header and template loads, say) join the sequence's current
// round instead (JobOptions::joinRound), and newRound() overtakes all of them at once.
struct JobSequence {
    quint64 latest = 0;
    // Jobs of the sequence still running: the indicator stops when the last one ends.
    int running = 0;
    bool isRunning() const { return running > 0; }
    void newRound() { ++latest; }
};

struct JobOptions {
    QString waitText{};
    QString siteCode{};
    QString failureText{};
    // The grid whose painting is held while the job runs ...
    grid::DataGrid *grid = nullptr;
    // ... and whose first row takes the focus once done has filled it.
    bool focusFirstRow = false;
    // Indicator only: this indicator turns while the job runs and the window stays usable (no wait
    // window, nothing disabled). With a sequence the job counts as running from its start, so a
    // key pressed right after finds it, and the indicator stops after the last result is in.
    ActivityIndicator *indicator = nullptr;
    // The frame's own wait display, called with true before and false after the work, instead of
    // the wait window.
    std::function<void(bool on)> ownWait{};
    // Newest wins (see JobSequence).
    JobSequence *sequence = nullptr;
    // With sequence: the job joins the current round rather than overtaking it.
    bool joinRound = false;
    // Runs on the GUI thread once the job has ended, on every path (after its result, its failure
    // or its being overtaken) while the window lives: what must follow the job whatever became of it
    // (the idle lock started again). With a sequence, once its last running job has ended (the list
    // settles when the last of a burst of searches is in).
    std::function<void()> settled{};
};

// What work that reports as it goes is handed: see above.
class JobProgress
{
public:
    explicit JobProgress(std::function<void(std::function<void()>)> show) : m_show(std::move(show)) {}
    // Runs step on the GUI thread and returns once it ran (or was dropped). Called on the worker.
    void show(std::function<void()> step) const { m_show(std::move(step)); }

private:
    std::function<void(std::function<void()>)> m_show;
};

// The untyped core of RunJob: work returns the step that hands its result to the window.
void StartJob(QObject *window, const JobOptions &options,
              std::function<std::function<void()>(const JobProgress &)> work);

template <class Work, class Done>
void RunJob(QObject *window, const JobOptions &options, Work work, Done done)
{
    constexpr bool reports = std::is_invocable_v<Work &, const JobProgress &>;
    StartJob(window, options,
             [work = std::move(work), done = std::move(done)](const JobProgress &progress) mutable -> std::function<void()> {
                 const auto run = [&]() -> decltype(auto) {
                     if constexpr (reports)
                         return work(progress);
                     else
                         return work();
                 };
                 using Result = std::decay_t<decltype(run())>;
                 if constexpr (std::is_void_v<Result>) {
                     run();
                     return [done]() mutable { done(); };
                 } else {
                     auto result = std::make_shared<Result>(run());
                     return [done, result]() mutable { done(std::move(*result)); };
                 }
             });
}
