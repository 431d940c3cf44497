/*
 * Runs a worker's steps one after another, each under its own exception guard, so a step that
 * throws is logged and the next one still starts. That is how the wait display goes off after
 * failed work.
 */
#include "core/work/WorkerBody.h"

#include "core/common/ErrorLog.h"
#include "platform/ui/Worker.h"

#include <exception>

bool RunAndLogFailure(const std::function<void()> &fn, const QString &siteCode)
{
    try {
        fn();
        return true;
    } catch (const std::exception &error) {
        WriteErrorLog(0, 0, 0, siteCode, QString::fromUtf8(error.what()));
    } catch (...) {
        WriteErrorLog(0, 0, 0, siteCode, QStringLiteral("unknown exception"));
    }
    return false;
}

void RunWorkerBody(QObject *window, const std::function<void(bool on)> &showWait, const std::function<void()> &work,
                   const std::function<void()> &showResult, const QString &siteCode)
{
    RunAndLogFailure([&] { UiStep(window, [&] { showWait(true); }); }, siteCode);
    RunAndLogFailure(work, siteCode);
    RunAndLogFailure([&] { UiStep(window, [&] { showWait(false); }); }, siteCode);
    // Calling an empty std::function throws, so a missing result step is skipped rather than
    // logged as a failure.
    if (showResult)
        RunAndLogFailure([&] { UiStep(window, showResult); }, siteCode);
}
