#include "core/shell/Main.h"

#include "core/start/Globals.h"
#include "core/shell/LunarDate.h"
#include "core/shell/MainLoader.h"
#include "core/work/WaitLoading1.h"
#include "core/work/WorkerProcedures.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MessageBoxes.h"

#include <QLabel>
#include <QMdiArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

TFrm_Main *Frm_Main = nullptr;

namespace {

// The stored title as it is when it holds more than blanks, else the program's name and version.
QString MainCaption(const SystemSettings &settings)
{
    return settings.SoftTitle.trimmed().isEmpty() ? AppTitle + VersionText() : settings.SoftTitle;
}

} // namespace

TFrm_Main::TFrm_Main(QWidget *parent)
    : QMainWindow(parent)
    , MdiArea(new QMdiArea)
    , cxPageControl1(new QTabBar)
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(MainCaption(CurrentSettings()));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    layout->addWidget(MdiArea, 1);
    cxPageControl1->setFixedHeight(20);
    cxPageControl1->setShape(QTabBar::RoundedSouth);
    layout->addWidget(cxPageControl1);
    setCentralWidget(central);

    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setObjectName(QStringLiteral("dxRibbonStatusBar1Panel%1").arg(i));
        statusBar()->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    StatusPanels[0]->setText(QStringLiteral("就绪"));
    const SessionInfo session = CurrentSession();
    StatusPanels[3]->setText(session.OperatorName + QLatin1Char('[') + session.OperatorRole + QLatin1Char(']'));
    resize(1280, 800);
}

void TFrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Restoring from minimised shows the window again; only the first show loads.
    if (!m_wasShown) {
        m_wasShown = true;
        FormShow();
    }
}

void TFrm_Main::FormShow()
{
    StartLoaderThread();
}

void TFrm_Main::StartLoaderThread()
{
    // Decided here, so the worker reads nothing of the window but through UI steps.
    const bool withSlipDefaults = SettingsReloadFlag == 0;
    StartWorker(this, [this, withSlipDefaults] { RunStartupLoad(withSlipDefaults); });
}

// Worker. A failure stops the load where it happened: what was loaded before stays, everything
// after it keeps its previous value. The wait is turned off on every path.
void TFrm_Main::RunStartupLoad(bool withSlipDefaults)
{
    ToggleMainWait(true, WaitLoadingText);
    try {
        LoadSystemSettings();
        if (withSlipDefaults) {
            LoadDefaultBillValues();
            // The welcome page opens here once it exists.
        }
        SyncCall(this, &TFrm_Main::ShowSessionStatus);
    } catch (...) {
        // The load is best effort: the program runs on with the values it had.
    }
    ToggleMainWait(false, QString());
}

void TFrm_Main::ToggleMainWait(bool on, const QString &text)
{
    UiStep(this, [this, on, text] { ShowWaitWindow(this, on, text); });
}

void TFrm_Main::ShowMessageStep(const QString &text)
{
    UiStep(this, [text] { ShowInfoBox(text); });
}

void TFrm_Main::ShowSessionStatus()
{
    setWindowTitle(MainCaption(CurrentSettings()));
    StatusPanels[1]->setText(QStringLiteral("安装目录：") + AppPath);
    const QDate today = Today();
    StatusPanels[2]->setText(QStringLiteral("今天是：") + today.toString(QStringLiteral("yyyy-MM-dd"))
                             + QLatin1Char(' ') + WeekdayName(today) + QLatin1Char(' ') + LunarDateText(today));
    const SessionInfo session = CurrentSession();
    StatusPanels[3]->setText(session.OperatorName + QLatin1Char('[') + session.OperatorRole + QLatin1Char(']'));
    StatusPanels[4]->setText(QStringLiteral("官方网站：") + MakerSiteUrl);
    // The idle lock is armed here once the window has its lock timer.
}
