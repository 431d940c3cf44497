/*
 * Builds the main window's frame: an MDI area above a 20-pixel tab strip, and a status bar of five
 * labels. The title and the operator's name and role are read from the settings and the session
 * once, during construction, so both have to be in place before the window is created.
 */
#include "core/Main.h"

#include "core/Globals.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

TFrm_Main *Frm_Main = nullptr;

TFrm_Main::TFrm_Main(QWidget *parent)
    : QMainWindow(parent)
    , MdiArea(new QMdiArea)
    , cxPageControl1(new QTabBar)
{
    setObjectName(QStringLiteral("Frm_Main"));
    // Trimming only decides whether a title was set; a set one is shown untrimmed.
    const QString softTitle = CurrentSettings().SoftTitle.trimmed();
    setWindowTitle(softTitle.isEmpty() ? AppTitle + VersionText() : CurrentSettings().SoftTitle);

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
        // The stretch of 1 gives panel 1 the spare width.
        statusBar()->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    StatusPanels[0]->setText(QStringLiteral("就绪"));
    const SessionInfo session = CurrentSession();
    StatusPanels[3]->setText(session.OperatorName + QLatin1Char('[') + session.OperatorRole + QLatin1Char(']'));
    resize(1280, 800);
}
