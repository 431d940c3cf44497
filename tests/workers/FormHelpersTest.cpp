/*
 * Checks the helpers that size, show, close and wire up the program's windows, using real widgets.
 * Where a main window is needed, a test holds a MainWindowScope, which publishes one through the
 * global Frm_Main and waits for its workers before letting it go. The tests about closing hold a
 * worker back with a Gate, try to close the window, then open the gate and let workersDone wait
 * for the end. A window is activated before keys are sent to it, since the focus decides what Esc
 * acts on.
 */
#include "Gate.h"
#include "tests/support/DataFileAccess.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Main.h"
#include "core/shell/ModuleRegistry.h"
#include "core/grid/StringGridCell.h"
#include "platform/ui/Worker.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A main window for one test, published as Frm_Main. It stands in a program folder of its own,
// because its first show starts the settings loader, which must end before the window goes.
class MainWindowScope
{
public:
    explicit MainWindowScope(QSize size)
        : m_saved(Frm_Main)
    {
        m_main.resize(size);
        Frm_Main = &m_main;
    }
    ~MainWindowScope()
    {
        // The destructor body runs before the members go, so m_main is still there while its
        // workers finish. It is an EXPECT because Frm_Main has to be put back even when the wait
        // fails; it would point to a destroyed window otherwise.
        EXPECT_TRUE(workersDone());
        Frm_Main = m_saved;
    }
    TFrm_Main &main() { return m_main; }

private:
    // Declared before the window, so it is built first and destroyed last: the folder exists for
    // as long as the window does.
    TempProgramFolder m_folder;
    TFrm_Main *m_saved;
    TFrm_Main m_main;
};

QStringList tabTexts(QTabBar *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// The window system activates a window some time after the request, so this waits for it. False
// when that took longer than kSettleMs.
bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, kSettleMs);
}

} // namespace

TEST(FormHelpers, EnforceMinFormSizeRaisesOnlyWhatIsTooSmall)
{
    struct Case {
        QSize before;
        QSize after;
    };
    // The least size is 835 by 500, and each side is raised on its own: 900x400 keeps its width
    // and becomes 900x500, while 800x600 keeps its height and becomes 835x600.
    for (const Case &c : {Case{{900, 400}, {900, 500}}, Case{{800, 600}, {835, 600}}, Case{{600, 300}, {835, 500}},
                          Case{{1000, 700}, {1000, 700}}}) {
        QWidget form;
        form.resize(c.before);
        EnforceMinFormSize(&form);
        EXPECT_EQ(form.size(), c.after) << c.before.width() << "x" << c.before.height();
    }
}

TEST(FormHelpers, SizeDialogToMainWindowTakesWholeQuarters)
{
    MainWindowScope scope(QSize(1001, 803));
    ASSERT_EQ(MainClientSize(), QSize(1001, 803));
    QDialog dialog;
    SizeDialogToMainWindow(&dialog);
    // The quarter is taken first, in whole pixels: 1001 / 4 = 250 and 803 / 4 = 200, times 3 gives
    // 750 and 600. Multiplying first would give a height of 602.
    EXPECT_EQ(dialog.size(), QSize(750, 600));
}

TEST(FormHelpers, SyncMainTabPageSelectsOrRemovesTheTabOfACaption)
{
    MainWindowScope scope(QSize(1280, 800));
    QTabBar *tabs = scope.main().tabStrip();
    for (const QString &caption : {QStringLiteral("导航窗口"), QStringLiteral("单据查询"), QStringLiteral("收款单位目录")})
        tabs->addTab(caption);
    tabs->setCurrentIndex(2);

    // The first argument chooses the action: 1 selects the tab with that caption, 0 removes it. A
    // caption that no tab has changes nothing in either case.
    SyncMainTabPage(1, QStringLiteral("导航窗口"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    SyncMainTabPage(1, QStringLiteral("没有这个窗口"));
    SyncMainTabPage(0, QStringLiteral("没有这个窗口"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->count(), 3);
    SyncMainTabPage(0, QStringLiteral("单据查询"));
    EXPECT_EQ(tabTexts(tabs), (QStringList{QStringLiteral("导航窗口"), QStringLiteral("收款单位目录")}));
}

TEST(FormHelpers, ModuleWindowFollowsItsTabAndFreesItselfAndItsTabOnClose)
{
    MainWindowScope scope(QSize(1280, 800));
    TFrm_Main &main = scope.main();
    ASSERT_TRUE(activate(&main));
    ASSERT_TRUE(workersDone()) << "the window's own first load";
    QTabBar *tabs = main.tabStrip();
    ASSERT_EQ(tabTexts(tabs), QStringList{QStringLiteral("导航窗口")}) << "the welcome page opens with the window";

    // Puts a module window into the MDI area and gives it a tab. Window title and tab text are the
    // same string, because that is what ties a window to its tab when it is activated or closed.
    auto makeModule = [&](const QString &caption) {
        auto *window = new QWidget;
        window->setWindowTitle(caption);
        SetupModuleWindow(window);
        EXPECT_EQ(window->size(), main.size()) << "module windows start at the main window's client size";
        QMdiSubWindow *sub = main.mdiArea()->addSubWindow(window);
        // Closing then deletes the subwindow and, as its child, the module window in it. The
        // QPointers below turn null at that moment.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        tabs->addTab(caption);
        return window;
    };
    QPointer<QWidget> query = makeModule(QStringLiteral("单据查询"));
    QPointer<QWidget> payees = makeModule(QStringLiteral("收款单位目录"));

    // addSubWindow wraps the module window in a QMdiSubWindow, which becomes its parent, so
    // activating and closing go through parentWidget().
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(query->parentWidget()));
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("单据查询"));
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(payees->parentWidget()));
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("收款单位目录"));

    // While its worker runs, Esc and the close button leave it open; the close asked for then is
    // carried out once the work has ended.
    Gate release;
    // The worker sits at the gate until the test opens it, so it is still running when the close
    // is tried, however fast the machine is.
    StartWorker(query, [&] { release.wait(); });
    EXPECT_FALSE(query->parentWidget()->close());
    EXPECT_FALSE(query.isNull());
    release.open();
    ASSERT_TRUE(workersDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return query.isNull(); }, kSettleMs));
    EXPECT_EQ(tabTexts(tabs), (QStringList{QStringLiteral("导航窗口"), QStringLiteral("收款单位目录")}));

    // With no work running, a close is carried out at once.
    EXPECT_TRUE(payees->parentWidget()->close());
    // WA_DeleteOnClose deletes from the event loop, after close() has returned, so the pointer is
    // polled instead of being read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return payees.isNull(); }, kSettleMs));
    EXPECT_EQ(tabTexts(tabs), QStringList{QStringLiteral("导航窗口")});
}

TEST(FormHelpers, EscClosesAFormButNotWhileItsWorkerRuns)
{
    QWidget form;
    auto *button = new QPushButton(QStringLiteral("保存(&S)"), &form);
    CloseOnEscape(&form);
    ASSERT_TRUE(activate(&form));
    button->setFocus();

    Gate release;
    StartWorker(&form, [&] { release.wait(); });
    // The key goes to the focused button and not to the form. A button has no use for Esc, so the
    // form has to get it from there.
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "a window at work cannot be closed";
    release.open();
    ASSERT_TRUE(workersDone());

    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// Esc is tried at three places in one form. In the open list and in the cell editor it ends just
// that; from the table with no edit open it closes the form.
TEST(FormHelpers, EscInAnOpenListOrACellEditorNeverClosesTheForm)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("有明细默认样式"), QStringLiteral("无明细默认样式")});
    auto *table = new QTableWidget(1, 1, &form);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("水泥")));
    layout->addWidget(combo);
    layout->addWidget(table);
    CloseOnEscape(&form);
    ASSERT_TRUE(activate(&form));

    combo->setFocus();
    combo->showPopup();
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    // Keys go to the list inside the popup when it has the focus, and to the popup itself when no
    // child does.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kSettleMs));
    EXPECT_TRUE(form.isVisible()) << "Esc in the list closes the list only";

    table->setFocus();
    table->setCurrentCell(0, 0);
    table->editItem(table->item(0, 0));
    // The table creates its editor on demand and gives it the focus, so it is found through the
    // focus. The ancestor check makes sure that the keys below go to the editor and not to some
    // other widget.
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && table->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("水泥")) << "Esc cancels the edit";
    EXPECT_TRUE(form.isVisible()) << "and only the edit";

    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormHelpers, GridDialogIsSizedFromTheMainWindowWhenShownAndNeverTooSmall)
{
    struct Case {
        QSize main;
        QSize dialog;
    };
    // Both rules apply at once: 1001x803 gives three quarters of 750x600, and the width is then
    // raised to 835. For 1600x1000 the result, 1200x750, is large enough as it is.
    for (const Case &c : {Case{{1600, 1000}, {1200, 750}}, Case{{1001, 803}, {835, 600}}}) {
        MainWindowScope scope(c.main);
        QDialog dialog;
        SetupGridDialog(&dialog);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.dialog);
        // The lower limit outlasts the first showing: a later resize to 400x300 ends at 835x500.
        dialog.resize(400, 300);
        EXPECT_EQ(dialog.size(), QSize(835, 500));
    }
}

TEST(FormHelpers, OnFormShowRunsEachTimeTheFormIsShown)
{
    QWidget form;
    int shown = 0;
    OnFormShow(&form, [&] { ++shown; });
    form.show();
    // Needed between the two calls, because show() on a form that is already visible sends no new
    // show event.
    form.hide();
    form.show();
    EXPECT_EQ(shown, 2);
}

TEST(FormHelpers, ShowOperationLogOpensTheRegisteredWindowModallyAndFreesIt)
{
    // An empty factory leaves the name without a window to create, and ShowOperationLog then
    // returns false.
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), {});
    EXPECT_FALSE(ShowOperationLog(12, 0)) << "without the window nothing happens";

    QPointer<QDialog> shown;
    // A value no real widget has, so the nullptr expected below can only come from the factory
    // having been called with it. It is compared, never dereferenced.
    QWidget *ownerSeen = reinterpret_cast<QWidget *>(1);
    QVariant billId;
    QVariant logKind;
    bool wasModal = false;
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), [&](QWidget *owner) {
        ownerSeen = owner;
        auto *dialog = new QDialog(owner);
        shown = dialog;
        // Fires inside the modal loop, after ShowOperationLog has set the two properties on the
        // dialog returned to it. Reading them in the factory itself would be too early. accept()
        // then ends the loop so that the call can return.
        QTimer::singleShot(0, dialog, [&, dialog] {
            billId = dialog->property("BillId");
            logKind = dialog->property("LogKind");
            wasModal = QApplication::activeModalWidget() == dialog;
            dialog->accept();
        });
        return dialog;
    });
    EXPECT_TRUE(ShowOperationLog(12, 0));
    EXPECT_EQ(ownerSeen, nullptr);
    EXPECT_EQ(billId, QVariant(12));
    EXPECT_EQ(logKind, QVariant(0));
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(shown.isNull());
}

TEST(FormHelpers, PopupBelowOpensTheMenuAtTheControlsBottomLeft)
{
    QWidget form;
    auto *button = new QPushButton(QStringLiteral("其它操作"), &form);
    button->setGeometry(20, 30, 90, 24);
    form.resize(300, 200);
    form.show();
    QMenu menu;
    menu.addAction(QStringLiteral("修改操作员"));
    PopupBelow(button, &menu);
    EXPECT_TRUE(menu.isVisible());
    // PopupBelow returns while the menu is still open, so its position can be read. The button is
    // 24 high, which makes (0, 24) the point just under its left edge.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, 24)));
    menu.close();
}

TEST(FormHelpers, RightClickOnAGridPopsItsMenuUp)
{
    QWidget grid;
    grid.resize(300, 200);
    grid.show();
    QMenu menu;
    menu.addAction(QStringLiteral("表格列配置"));
    AttachGridPopupMenu(&grid, &menu);
    // The same point is given in grid and in screen coordinates, as a real right click would do;
    // the menu has to appear at the screen position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 50), grid.mapToGlobal(QPoint(40, 50)));
    QApplication::sendEvent(&grid, &event);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), grid.mapToGlobal(QPoint(40, 50)));
    menu.close();
}

TEST(FormHelpers, RightsGridCellsArePaintedByKind)
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, Qt::black);
    const QBrush plain(QColor(200, 230, 255));
    const QRect cell(0, 0, 80, 24);

    struct Case {
        const char *name;
        int column;
        int row;
        GridCellStates state;
        bool painted;
        QColor background;
        bool redText;
    };
    // Header cells get the plain brush and column 1 the Button colour. An operation has red text
    // on the plain brush, or on Base when selected. A selected module name is the one case that is
    // left to the caller: the function returns false and the cell stays unpainted.
    const QList<Case> cases = {
        {"header row", 3, 0, GridCellState::Fixed, true, plain.color(), false},
        {"header column", 0, 4, GridCellState::Fixed, true, plain.color(), false},
        {"module name", 1, 4, {}, true, QColor(240, 240, 240), false},
        {"selected module name", 1, 4, GridCellState::Selected, false, QColor(), false},
        {"operation", 4, 4, {}, true, plain.color(), true},
        {"selected operation", 4, 4, GridCellState::Selected, true, Qt::white, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(cell.size(), QImage::Format_RGB32);
        // None of the expected backgrounds is magenta, so a pixel that still has this colour was
        // not painted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        const bool painted = DrawStringGridCell(&painter, c.column, c.row, cell, QStringLiteral("✔"), c.state, plain,
                                                QApplication::font(), palette);
        painter.end();
        EXPECT_EQ(painted, c.painted);
        if (!c.painted) {
            EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::magenta));
            continue;
        }
        EXPECT_EQ(image.pixelColor(1, 1), c.background);
        bool sawRed = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The limits leave room for the smoothed edges of the glyph. White (255, 255, 255)
                // and magenta (255, 0, 255) are both ruled out by their blue.
                sawRed = sawRed || (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80);
            }
        }
        EXPECT_EQ(sawRed, c.redText);
    }
}
