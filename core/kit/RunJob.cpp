#include "core/kit/RunJob.h"

#include "core/grid/GridKit.h"
#include "core/work/WaitLoading1.h"
#include "core/work/WorkerBody.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Worker.h"

namespace {

void ShowJobWait(QWidget *window, const JobOptions &options, bool on)
{
    if (options.sequence) {
        options.sequence->running += on ? 1 : -1;
        // Overlapping jobs of a sequence share one display: it comes with the first of them and
        // goes with the last.
        if (options.sequence->running != (on ? 1 : 0))
            return;
    }
    if (options.ownWait)
        options.ownWait(on);
    else if (options.indicator)
        ShowActivity(options.indicator, on);
    // The first row is focused after done, which is what fills the grid.
    else if (options.grid)
        ShowListWaitWindow(window, options.grid, on, options.waitText, false);
    else
        ShowWaitWindow(window, on, options.waitText);
}

void ShowJobOutcome(const JobOptions &options, const std::function<void()> &deliver)
{
    if (!deliver || !RunAndLogFailure(deliver, options.siteCode)) {
        if (!options.failureText.isEmpty())
            ShowInfoBox(options.failureText);
        return;
    }
    if (options.grid && options.focusFirstRow && options.grid->viewRowCount() > 0)
        FocusFirstRow(options.grid);
}

} // namespace

void StartJob(QWidget *window, const JobOptions &options, std::function<std::function<void()>()> work)
{
    quint64 number = 0;
    if (options.sequence)
        number = options.joinRound ? options.sequence->latest : ++options.sequence->latest;
    // A sequence behind an indicator leaves the window usable: its jobs run from the moment they
    // are started (a key pressed right after one finds the sequence running), and the indicator
    // stays until the last result is in. Behind a wait display the window is enabled again before
    // the result comes, as for every other job.
    const bool usable = options.sequence && options.indicator && !options.ownWait;
    if (usable)
        ShowJobWait(window, options, true);
    StartWorker(window, [window, options, number, usable, work = std::move(work)] {
        std::function<void()> deliver;
        const auto showWait = [&](bool on) {
            if (!usable)
                ShowJobWait(window, options, on);
        };
        RunWorkerBody(
            window, showWait, [&] { deliver = work(); },
            [&] {
                // The sequence lives in the window, and this step runs only while the window does.
                if (!options.sequence || options.sequence->latest == number)
                    ShowJobOutcome(options, deliver);
                if (!usable)
                    return;
                ShowJobWait(window, options, false);
                if (!options.sequence->isRunning() && options.settled)
                    options.settled();
            },
            options.siteCode);
    });
}
