#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class ActivityIndicator;
class QWidget;
namespace grid {
class DataGrid;
}

// A window's load or save, run on a worker behind the wait window (or another wait display, below):
//   1. the wait window shows waitText and the window is disabled (and cannot be closed);
//   2. work runs on the worker: it touches no widget and no table a view shows, and returns what
//      the window needs (a table of its own, a failure text, ...);
//   3. the wait window goes and the window is enabled again, on every path;
//   4. done(result) runs on the GUI thread, unless the window is gone;
//   5. a list window's grid (options.grid with focusFirstRow) focuses its first row when it has rows.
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
    // With sequence and indicator: runs once the last running job of the sequence has ended, after
    // its result (the list settles when the last of a burst of searches is in).
    std::function<void()> settled{};
};

// The untyped core of RunJob: work returns the step that hands its result to the window.
void StartJob(QWidget *window, const JobOptions &options, std::function<std::function<void()>()> work);

template <class Work, class Done>
void RunJob(QWidget *window, const JobOptions &options, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    StartJob(window, options, [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
        if constexpr (std::is_void_v<Result>) {
            work();
            return [done]() mutable { done(); };
        } else {
            auto result = std::make_shared<Result>(work());
            return [done, result]() mutable { done(std::move(*result)); };
        }
    });
}
