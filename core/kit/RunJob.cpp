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
    const quint64 number = options.sequence ? ++options.sequence->latest : 0;
    StartWorker(window, [window, options, number, work = std::move(work)] {
        std::function<void()> deliver;
        RunWorkerBody(
            window, [&](bool on) { ShowJobWait(window, options, on); }, [&] { deliver = work(); },
            [&] {
                // The sequence lives in the window, and this step runs only while the window does.
                if (options.sequence && options.sequence->latest != number)
                    return;
                ShowJobOutcome(options, deliver);
            },
            options.siteCode);
    });
}
