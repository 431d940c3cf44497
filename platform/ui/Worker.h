#pragma once

#include <functional>

class QObject;
class QWidget;

// Background work for windows, and the one way back from it to the GUI thread.
//
// A worker is a function run on a thread of its own, on behalf of an owner (the window whose work it
// is). A registry keeps every running worker, so the program can ask whether a window is busy and
// wait for all of them before it ends. A worker never touches a widget or a model that a view shows:
// it reaches the GUI only through UiStep, which runs a function on the GUI thread while the worker
// waits.

// Runs fn on a new thread on behalf of owner. An exception that escapes fn is caught and reported
// with qWarning (callers are expected to catch and log their own). When owner is a widget, it refuses
// to close while the worker runs (see refuseCloseWhileWorking). Call from the GUI thread.
void StartWorker(QObject *owner, std::function<void()> fn);

// True while a worker started for owner runs. GUI thread.
bool HasRunningWorker(const QObject *owner);
// True while a worker runs whose owner is window or a widget inside it (a child, a dialog it owns).
// GUI thread.
bool HasRunningWorkerWithin(const QWidget *window);
// Number of workers that have not returned yet. Any thread.
int RunningWorkerCount();

// Blocks until every worker has returned and its thread has ended. Called on the GUI thread (the
// shut-down), it serves the workers' UI steps while it waits, so a worker that waits for the GUI can
// still finish; no other event is processed. Never call it from a worker.
void WaitForAllWorkers();

// Runs fn on the GUI thread and returns when it has run. From the GUI thread it runs at once; from
// any other thread the caller blocks until the GUI thread has served it. An exception thrown by fn is
// rethrown to the caller. When ctx was given and is gone (destroyed) by the time the step would run,
// fn does not run. A null ctx means the step has no window to guard.
//
// The ctx of a worker's own owner is guarded from the moment the worker started; any other ctx must
// be alive when UiStep is called.
void UiStep(QObject *ctx, std::function<void()> fn);

// Makes window hold back close requests (the title-bar button, close(), an MDI sub-window's close
// button, Esc through close()) while HasRunningWorkerWithin(window), and carry the last one out
// (window->close(), which may still ask its own question) once that work has ended, unless the
// window is hidden by then or another modal window is up. StartWorker installs this on a widget
// owner itself; call it for a window that should also stay open while a child works. Installing
// twice has no further effect.
void RefuseCloseWhileWorking(QWidget *window);
