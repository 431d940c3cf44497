#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class ActivityIndicator;
namespace grid {
class DataGrid;
}

// The wait window: a small borderless window on top of everything with a spinner and one line of
// text, shown while a worker runs. One shared instance serves every window; a few dialogs that can
// appear before or beside the main window use private instances.
class TFrm_WaitLoading1 : public QWidget
{
    Q_OBJECT
public:
    // Starts animating at once.
    explicit TFrm_WaitLoading1(QWidget *owner = nullptr);

    void StartWait();
    // Clears the text and stops the spinner.
    void StopWait();

    ActivityIndicator *ActivityIndicator1;
    QLabel *LB_Content;
};

// The shared instance; null until CreateSharedWaitWindow ran.
extern TFrm_WaitLoading1 *Frm_WaitLoading1;
// Creates the shared instance (the start-up, after the main window); later calls return it.
TFrm_WaitLoading1 *CreateSharedWaitWindow();

// ---- the ways a window turns the wait display on and off ---------------------------------------
// All run on the GUI thread (a worker calls them through a UI step). Every "on" must be matched by
// one "off". Both the shared window and each calling window count their "on"s: when two workers
// overlap, the wait window stays up (with the text of the last "on") until the last of them turns
// it off, and a window is enabled again only when its last worker is done.

// Dialog variant (dialogs, editors, the main window): on shows the shared wait window with text and
// disables window; off hides it and enables and focuses window.
void ShowWaitWindow(QWidget *window, bool on, const QString &text);

// List variant: as the dialog variant, with grid's painting held while on. Off then focuses the
// grid's first row when focusFirstRow is set and the grid has rows. (List windows pass "keep
// position == 0"; the statistics windows "mode == 1"; windows without the focus pass false.)
void ShowListWaitWindow(QWidget *window, grid::DataGrid *grid, bool on, const QString &text, bool focusFirstRow);

// Frame variant (the slip frames): as the dialog variant on the frame, with grid's painting held
// while on when a grid is given; off with mode 2 also focuses payeeBox with the caret at the end.
void ShowFrameWaitWindow(QWidget *frame, grid::DataGrid *grid, bool on, const QString &text, int mode,
                         QWidget *payeeBox);

// Data-module variant (work of no window of its own): the main window is the one disabled; when
// exportGrid is given its painting is held while on.
void ShowDataModuleWaitWindow(bool on, const QString &text, grid::DataGrid *exportGrid = nullptr);

// Private variant: dialog keeps a wait window of its own in instance, created by the first "on"
// and freed by the last "off".
void ShowPrivateWaitWindow(QWidget *dialog, QPointer<TFrm_WaitLoading1> &instance, bool on, const QString &text);

// False for a widget inside an MDI sub-window that is not its area's current one (or is minimised):
// a job that ends in a window behind others must not take the focus, which would pull that window
// forward over the one the operator works in.
bool MayTakeFocus(const QWidget *widget);

// How many "on"s of the shared wait window are not yet turned off.
int SharedWaitCount();
