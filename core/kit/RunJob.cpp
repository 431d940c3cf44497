#include "core/kit/RunJob.h"

#include "core/grid/GridKit.h"
#include "core/work/WaitLoading1.h"
#include "core/work/WorkerBody.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Worker.h"

#include <QWidget>

namespace {

void ShowJobWait(QObject *owner, const JobOptions &options, bool on)
{
    if (options.sequence) {
        options.sequence->running += on ? 1 : -1;
        // Overlapping jobs of a sequence share one display: it comes with the first of them and
        // goes with the last.
        if (options.sequence->running != (on ? 1 : 0))
            return;
    }
    auto *window = qobject_cast<QWidget *>(owner);
    if (options.ownWait)
        options.ownWait(on);
    else if (options.indicator)
        ShowActivity(options.indicator, on);
    // The first row is focused after done, which is what fills the grid.
    else if (options.grid && window)
        ShowListWaitWindow(window, options.grid, on, options.waitText, false);
    else if (window)
        ShowWaitWindow(window, on, options.waitText);
    else
        ShowDataModuleWaitWindow(on, options.waitText);
}

void ShowJobOutcome(const JobOptions &options, const std::function<void()> &deliver)
{
    if (!deliver || !RunAndLogFailure(deliver, options.siteCode)) {
        if (!options.failureText.isEmpty())
            ShowInfoBox(options.failureText);
        return;
    }
    if (!options.grid || !options.focusFirstRow || options.grid->viewRowCount() == 0)
        return;
    // A window behind the operator's gets its first row current but not the focus.
    if (MayTakeFocus(options.grid))
        FocusFirstRow(options.grid);
    else
        options.grid->setCurrentCell(0, options.grid->currentColumn());
}

} // namespace

void StartJob(QObject *window, const JobOptions &options,
              std::function<std::function<void()>(const JobProgress &)> work)
{
    quint64 number = 0;
    if (options.sequence)
        number = options.joinRound ? options.sequence->latest : ++options.sequence->latest;
    // The display comes before the worker starts: the window is disabled (or the sequence counts as
    // running) before any further click or key reaches it. A sequence behind an indicator leaves the
    // window usable, and its indicator stays until the last result is in; behind any other display
    // the window is enabled again before the result comes, as for every other job.
    const bool usable = options.sequence && options.indicator && !options.ownWait;
    ShowJobWait(window, options, true);
    const auto current = [options, number] { return !options.sequence || options.sequence->latest == number; };
    const JobProgress progress([window, current](std::function<void()> step) {
        UiStep(window, [&] {
            if (current())
                step();
        });
    });
    StartWorker(window, [window, options, usable, current, progress, work = std::move(work)] {
        std::function<void()> deliver;
        const auto hideWait = [&](bool on) {
            if (!on && !usable)
                ShowJobWait(window, options, false);
        };
        RunWorkerBody(
            window, hideWait, [&] { deliver = work(progress); },
            [&] {
                // The sequence lives in the window, and this step runs only while the window does.
                if (current())
                    ShowJobOutcome(options, deliver);
                if (usable)
                    ShowJobWait(window, options, false);
                if (options.settled && !(options.sequence && options.sequence->isRunning()))
                    options.settled();
            },
            options.siteCode);
    });
}
