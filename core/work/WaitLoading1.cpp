/*
 * Shows "please wait" windows and blocks the window concerned while work runs. Most helpers share
 * one top-level window that stays up until the last "on" has had its "off"; ShowPrivateWaitWindow
 * gives a dialog a wait window of its own. Counts kept on the blocked windows and grids let calls
 * nest, so each "on" needs one matching "off" with the same window and grid. The widgets and
 * counters have no locking and belong to the GUI thread.
 */
#include "core/work/WaitLoading1.h"

#include "core/shell/Main.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Colors.h"
#include "platform/ui/ActivityIndicator.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

TFrm_WaitLoading1 *Frm_WaitLoading1 = nullptr;

namespace {

constexpr unsigned FormColorBgr = 11893838;  // dark steel blue
constexpr int FormAlpha = 234;

// Running "on" calls for the shared window, whichever window they block. With windows A and B both
// waiting it is 2; A's "off" enables A at once but leaves the wait window up for B.
int sharedWaitCount = 0;

// Counts kept on the objects themselves, so they vanish with them.
const char *const WaitCountProperty = "paylumoWaitCount";
const char *const HoldCountProperty = "paylumoPaintHoldCount";

// Returns the new count. A property never set reads as 0, and the result does not fall below 0, so
// a surplus "off" cannot cancel a later "on".
int addToCount(QObject *object, const char *property, int delta)
{
    const int count = qMax(0, object->property(property).toInt() + delta);
    object->setProperty(property, count);
    return count;
}

void centreOnDesktop(QWidget *window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Also used while the window is already visible: a nested "on" replaces the text, and the earlier
// text does not come back at its "off".
void present(TFrm_WaitLoading1 *wait, const QString &text)
{
    wait->StartWait();
    wait->LB_Content->setText(text);
    centreOnDesktop(wait);
    wait->show();
    wait->raise();
    // Paints at once instead of waiting for the event loop, which may not run again until a long
    // step on this thread has finished.
    wait->repaint();
}

void sharedOn(const QString &text)
{
    TFrm_WaitLoading1 *wait = CreateSharedWaitWindow();
    ++sharedWaitCount;
    present(wait, text);
}

void sharedOff()
{
    sharedWaitCount = qMax(0, sharedWaitCount - 1);
    // The window may already be gone when a late "off" arrives after shutdown began, hence the
    // null test.
    if (sharedWaitCount > 0 || !Frm_WaitLoading1)
        return;
    Frm_WaitLoading1->StopWait();
    Frm_WaitLoading1->hide();
}

void disableWindow(QWidget *window)
{
    if (!window)
        return;
    addToCount(window, WaitCountProperty, 1);
    window->setEnabled(false);
}

// True when this was the window's last running "on".
bool enableWindow(QWidget *window)
{
    // The count drops before the test, so nested calls keep the window disabled until the last
    // "off". An "off" without an "on" stays at 0, enables the window and returns true.
    if (!window || addToCount(window, WaitCountProperty, -1) > 0)
        return false;
    window->setEnabled(true);
    // The window is enabled in either case, but one on a background or minimised MDI page must not
    // pull the focus from what the user is working in.
    if (!MayTakeFocus(window))
        return true;
    if (window->isWindow())
        window->activateWindow();
    window->setFocus();
    return true;
}

// Stops a grid from repainting while its rows change. Pair it with releasePainting on the same
// grid, or the grid stays frozen on the screen.
void holdPainting(grid::DataGrid *grid)
{
    if (!grid)
        return;
    addToCount(grid, HoldCountProperty, 1);
    grid->setUpdatesEnabled(false);
}

void releasePainting(grid::DataGrid *grid)
{
    if (grid && addToCount(grid, HoldCountProperty, -1) == 0)
        grid->setUpdatesEnabled(true);
}

} // namespace

TFrm_WaitLoading1::TFrm_WaitLoading1(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ActivityIndicator1(new ActivityIndicator)
    , LB_Content(new QLabel(QStringLiteral("正在加载数据，请稍候......")))
{
    setObjectName(QStringLiteral("Frm_WaitLoading1"));
    // Appearing must not take the keyboard focus from the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(450, 180);
    setWindowOpacity(FormAlpha / 255.0);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorFromBgr(FormColorBgr));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    ActivityIndicator1->setObjectName(QStringLiteral("ActivityIndicator1"));
    ActivityIndicator1->setFixedSize(64, 64);
    ActivityIndicator1->setColor(Qt::white);

    LB_Content->setObjectName(QStringLiteral("LB_Content"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    font.setBold(true);
    LB_Content->setFont(font);
    LB_Content->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LB_Content->setWordWrap(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ActivityIndicator1, 0, 0, Qt::AlignCenter);
    layout->addWidget(LB_Content, 0, 1, 1, 3);
    const int shares[] = {25, 28, 28, 19};
    for (int column = 0; column < 4; ++column) {
        layout->setColumnStretch(column, shares[column]);
        // The shares add up to 100, and at a width of 450 integer division gives minimum widths of
        // 112, 126, 126 and 85. Their sum of 449 fits the fixed width. The text spans the last
        // three columns.
        layout->setColumnMinimumWidth(column, width() * shares[column] / 100);
    }

    StartWait();
}

void TFrm_WaitLoading1::StartWait()
{
    ActivityIndicator1->setAnimate(true);
}

// Clears the text as well, so StartWait alone brings back the animation but an empty label;
// present sets both.
void TFrm_WaitLoading1::StopWait()
{
    LB_Content->clear();
    ActivityIndicator1->setAnimate(false);
}

// Creates the window on first use and returns the same one until the application quits. Needs a
// running QApplication.
TFrm_WaitLoading1 *CreateSharedWaitWindow()
{
    if (!Frm_WaitLoading1) {
        Frm_WaitLoading1 = new TFrm_WaitLoading1;
        // Lives to the end of the process; taken down with the application's objects.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, Frm_WaitLoading1, [] {
            delete Frm_WaitLoading1;
            Frm_WaitLoading1 = nullptr;
            // Reset with the window, so a count left by an unfinished wait does not carry over to
            // a window created later.
            sharedWaitCount = 0;
        });
    }
    return Frm_WaitLoading1;
}

// Climbs the parents to the nearest MDI page. The answer is true only when that page is the
// current one and not minimised; a widget outside any MDI page, or a null one, may take the focus.
bool MayTakeFocus(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w)) {
            const QMdiArea *area = sub->mdiArea();
            return !area || (area->currentSubWindow() == sub && !sub->isMinimized());
        }
    }
    return true;
}

int SharedWaitCount()
{
    return sharedWaitCount;
}

// The text is used only for "on". A null window is allowed: the shared wait then runs without
// blocking anything.
void ShowWaitWindow(QWidget *window, bool on, const QString &text)
{
    if (on) {
        sharedOn(text);
        disableWindow(window);
    } else {
        sharedOff();
        enableWindow(window);
    }
}

void ShowListWaitWindow(QWidget *window, grid::DataGrid *grid, bool on, const QString &text, bool focusFirstRow)
{
    if (on) {
        holdPainting(grid);
        ShowWaitWindow(window, true, text);
        return;
    }
    // Painting is released before the window is enabled and the row focused, so the grid can draw
    // the result of both. While another "on" for this grid runs, it stays held.
    releasePainting(grid);
    ShowWaitWindow(window, false, text);
    if (focusFirstRow && grid && grid->viewRowCount() > 0 && MayTakeFocus(grid))
        grid->focusFirstRow();
}

void ShowFrameWaitWindow(QWidget *frame, grid::DataGrid *grid, bool on, const QString &text, int mode,
                         QWidget *payeeBox)
{
    if (on) {
        holdPainting(grid);
        ShowWaitWindow(frame, true, text);
        return;
    }
    releasePainting(grid);
    ShowWaitWindow(frame, false, text);
    // Mode 2 alone moves the focus to payeeBox, after the frame was enabled, because a disabled
    // widget cannot take it.
    if (mode != 2 || !payeeBox || !MayTakeFocus(payeeBox))
        return;
    payeeBox->setFocus();
    auto *edit = qobject_cast<QLineEdit *>(payeeBox);
    // A composite box is searched for its inner line edit. The cursor goes to the end without
    // selecting, so typing adds to the text instead of replacing it.
    if (!edit)
        edit = payeeBox->findChild<QLineEdit *>();
    if (edit)
        edit->end(false);
}

void ShowDataModuleWaitWindow(bool on, const QString &text, grid::DataGrid *exportGrid)
{
    if (on) {
        holdPainting(exportGrid);
        ShowWaitWindow(Frm_Main, true, text);
    } else {
        releasePainting(exportGrid);
        ShowWaitWindow(Frm_Main, false, text);
    }
}

// The caller keeps the pointer and passes the same one for "on" and "off". The wait window is a
// child of the dialog and goes with it, after which the guarded pointer reads null.
void ShowPrivateWaitWindow(QWidget *dialog, QPointer<TFrm_WaitLoading1> &instance, bool on, const QString &text)
{
    if (on) {
        if (!instance)
            instance = new TFrm_WaitLoading1(dialog);
        present(instance, text);
        disableWindow(dialog);
        return;
    }
    const bool last = enableWindow(dialog);
    // Nested calls share one instance, and only the last "off" removes it. Deleting it sets the
    // pointer to null, so the next "on" builds a new one.
    if (last && instance) {
        instance->hide();
        delete instance.data();
    }
}
