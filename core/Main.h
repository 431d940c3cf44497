#pragma once

#include <QMainWindow>

class QMdiArea;
class QTabBar;
class QLabel;

// The MDI main window: module windows open inside it, one tab each in the bottom strip.
class TFrm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return MdiArea; }
    QTabBar *tabStrip() const { return cxPageControl1; }

private:
    QMdiArea *MdiArea;
    QTabBar *cxPageControl1;
    QLabel *StatusPanels[5];
};

extern TFrm_Main *Frm_Main;
