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

    // 0 until an event that changed the session or the settings asks for a reload: the start-up
    // load then refreshes the settings, the company and the status line only. GUI thread.
    int SettingsReloadFlag = 0;

    // Loads the settings, the company information and (on the first run) the slip defaults on a
    // worker, with the wait window up and this window disabled meanwhile. GUI thread.
    void StartLoaderThread();

    // The shared wait window with text on, this window disabled; or both undone. Any thread (a
    // worker's call runs as a UI step).
    void ToggleMainWait(bool on, const QString &text);
    // An information box with text. Any thread (a worker's call runs as a UI step and waits for the
    // answer).
    void ShowMessageStep(const QString &text);

    // Caption and status line from the current settings, session and date. GUI thread.
    void ShowSessionStatus();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void RunStartupLoad(bool withSlipDefaults);

    QMdiArea *MdiArea;
    QTabBar *cxPageControl1;
    QLabel *StatusPanels[5];
    bool m_wasShown = false;
};

extern TFrm_Main *Frm_Main;
