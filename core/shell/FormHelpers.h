#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// Small helpers every window uses: sizing rules, the main window's tab strip, the operation log,
// popup menus, and the pieces of the common form pattern.

// The main window's client size, which module windows and dialogs size themselves from; before the
// main window exists, the primary screen's available size.
QSize MainClientSize();
// Raises the width to 835 and the height to 500 when smaller.
void EnforceMinFormSize(QWidget *form);
// Three quarters of the main window's client size, each side a whole multiple of its quarter
// (1001 gives 750).
void SizeDialogToMainWindow(QWidget *form);

// mode 1 selects, mode 0 removes the first tab of the main window's tab strip whose caption equals
// caption; nothing happens when there is none.
void SyncMainTabPage(int mode, const QString &caption);

// Shows the per-bill operation log of one bill and log kind modally and frees it. The window comes
// from the form registered as "TFrm_Clt_OpLog" (a QDialog or a list dialog taking the properties
// "BillId" and "LogKind" before it is shown). Returns false when no such form is registered.
bool ShowOperationLog(int billId, int logKind);

// Pops menu up at control's bottom-left corner.
void PopupBelow(QWidget *control, QMenu *menu);

// ---- the common form pattern ---------------------------------------------------------------------

// Esc closes form (through close(), so a window at work stays open).
void CloseOnEscape(QWidget *form);
// Runs handler each time form is shown (not when it only comes back from being minimised); an MDI
// child only the first time, since its frame shows it again whenever it comes forward.
void OnFormShow(QWidget *form, std::function<void()> handler);
// A module window (an MDI child of the main window): sized to the main window's client size, Esc
// closes it, it stays open while its worker runs, it selects its tab whenever it becomes the active
// window, and when it closes it is freed and its tab removed.
void SetupModuleWindow(QWidget *window);
// A modal dialog with a grid: sized to three quarters of the main window when shown, never smaller
// than 835 x 500, Esc closes it, it stays open while its worker runs.
void SetupGridDialog(QWidget *dialog);
// Right-clicking grid (a grid or any widget) pops menu up under the mouse.
void AttachGridPopupMenu(QWidget *grid, QMenu *menu);
