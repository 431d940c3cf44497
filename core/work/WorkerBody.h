#pragma once

#include <QString>

#include <functional>

class QObject;

// The one shape of every worker body:
//   1. UI step: the window's wait display on (the window is disabled from here on);
//   2. the work, on the worker; every exception is caught, written to the error log and dropped;
//   3. UI step: the wait display off, on every path;
//   4. UI step: the result (a message, the failure list, a refreshed grid), when given.
// showWait and showResult run on the GUI thread and are skipped when window is gone. Whatever the
// work has to tell the user it keeps in variables of the caller, which showResult reads.
// siteCode names the place in the error log.
void RunWorkerBody(QObject *window, const std::function<void(bool on)> &showWait, const std::function<void()> &work,
                   const std::function<void()> &showResult = {}, const QString &siteCode = QStringLiteral("T_00001"));

// Runs fn; an exception is written to the error log under siteCode and dropped. Returns whether fn
// ran to its end.
bool RunAndLogFailure(const std::function<void()> &fn, const QString &siteCode);
