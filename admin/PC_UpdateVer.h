#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;

// "在线升级": asks the update server whether a newer version exists, shows what it brings, and on
// request downloads the updater; after a complete download the program ends and the updater starts.
// Modal, opened by the help command; the caller frees it.
class TFrm_PC_UpdateVer : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_PC_UpdateVer(QWidget *owner = nullptr);

    QLabel *LB_Msg;
    QLabel *LB_OldVer;
    QLabel *LB_NewVer;
    QLabel *LB_Title;
    QTextBrowser *LB_Content;
    QProgressBar *PB_Progress;
    QLabel *LB_Progress;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QLabel *LB_Notice;
    QLabel *LB_OfficialURL;

    // 0 no usable answer, 1 up to date, 2 a newer version exists.
    int VersionCheckResult = 0;

    void StartVersionCheck();
    void StartDownload();
    // The labels of one progress report: "速度K/s[已收K/总K]".
    void ShowDownloadProgress(qint64 total, qint64 received);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BitBtn1Click();
    void BitBtn2Click();
    void ShowCheckResult();
    void ShowDownloadState(bool start);
    void FinishDownload(const QString &result);

    QElapsedTimer DownloadStartTick;
    bool m_downloading = false;
    bool m_checkedOnShow = false;
};

// Registers "TFrm_PC_UpdateVer" for the help command "在线升级".
void RegisterUpdateVerForm();
