#pragma once

#include "slips/PaymentText.h"
#include "slips/SlipFormParts.h"
#include "slips/SlipSave.h"
#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QWidget>

class ActivityIndicator;
class PopupEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
namespace grid {
class DataGrid;
}

// What the two slip frames share: the header (the slip parts every slip window shows, with the
// number, and the payee with its bank data), the bottom bar (print style, "打印单据", new, save, exit), the
// road from ResetSlip to a slip ready for typing, and the save with print after save. Each frame
// adds its own middle part (line grid, or one item with its amount) through the hooks below.
//
// Loads run on workers into tables of their own and reach the widgets in UI steps; a reset that
// starts while an earlier one still loads wins: the earlier results are dropped.
class SlipFrame : public QWidget, public SlipFormParts
{
    Q_OBJECT
public:
    // billType 0 slip with lines, 1 without; host is the window that shows the frame.
    SlipFrame(int billType, QWidget *host);
    ~SlipFrame() override;

    int SlipId = 0;
    int EditMode = 0;
    bool SlipSaved = false;
    double TotalQty = 0;
    double TotalAmt = 0;

    db::MemTable FDM_Master1;
    db::MemTable FDM_Detail1;

    ActivityIndicator *AID_Cmmon;
    QLabel *Label30;
    QLineEdit *Edit1;
    QLabel *Label1;
    PopupEdit *Box_Company;
    QLabel *Label4;
    QLineEdit *Edit5;
    QLabel *Label5;
    QLineEdit *Edit3;
    QLabel *Label2;
    QLineEdit *Edit4;

    QLabel *Label29;
    QComboBox *BoxPrintStyle;
    QCheckBox *CheckBox1;

    int billType() const { return m_billType; }
    // The print style chosen in BoxPrintStyle (0 for none).
    int ChosenStyleId() const;

    // Prepares the frame for a new slip (EditMode 0) or loads slip SlipId (EditMode 1); takes over
    // the slip named by the copy ids when they are set. GUI thread.
    void ResetSlip();
    // True while a reset's loads are still running.
    bool IsResetting() const { return m_pendingLoads > 0; }

    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void CloseSlipHost();
    // Something was typed since the slip was loaded (and neither saved nor let go).
    bool HasUnsavedChanges() const;
    // Whether the host may close: nothing was typed since the slip was loaded, or the operator
    // chose to discard it (asked here). The hosts' Esc, close box and "退出(&C)" all pass here.
    bool MayClose();

    // The boxes' texts in the order of SlipBoxColumns().
    QStringList BoxTexts() const;

protected:
    // The place of the frame's own part, between header and bottom bar.
    QVBoxLayout *middleLayout() const { return m_middle; }
    grid::DataGrid *waitGrid = nullptr;

    // Starts the loads of the frame's own part for a reset (with LinesLoad); calls FinishLoad when
    // done.
    virtual void LoadSlipDetails(qint64 slipId, qint64 copySourceId) = 0;
    // Clears the frame's own part for a new slip (before any load ends).
    virtual void ClearOwnPart() {}
    virtual void FillOwnHeader(const db::MemTable &) {}
    virtual void CopyOwnHeader(const db::MemTable &) {}
    // Locks the frame's own part of a voided slip.
    virtual void LockOwnPart() {}
    virtual void HideNewSlipControls() {}
    // Finishes pending input of the own part and adds lines and totals to the snapshot; returns
    // false (after telling the operator) when the slip cannot be taken.
    virtual bool CompleteSnapshot(SlipSnapshot &slip) = 0;
    virtual QString ItemCaption() const { return QString(); }
    // What the operator may have typed in the frame's own part besides the lines, as texts.
    virtual QStringList OwnPartTexts() const { return {}; }
    // Where Enter goes from the remark box: the save button, or the frame's own part first.
    virtual void EnterAfterHeader();

    // A copied or moved line is a line of this slip: it never takes these keys of another line.
    static inline const QStringList LineKeys = {QStringLiteral("saleid"), QStringLiteral("saledetailid")};

    // A load of the reset the frame is at, dropped when the next reset overtakes it: behind the
    // small indicator (the header, a template) or behind the frame's wait display (the lines).
    JobOptions HeaderLoad(const QString &siteCode);
    JobOptions LinesLoad(const QString &siteCode, const QString &waitText);
    void ToggleSlipWait(bool on, const QString &text);
    void FinishLoad();
    QWidget *hostWindow() const { return m_host; }
    // The lines of slip slipId with every column of ss_saledetail (none for 0). Any thread.
    static db::MemTable LoadSlipLines(qint64 slipId);
    // The header part of the payment notice.
    PaymentNotice NoticeOfHeader() const;
    // The print style box stays as wide as the payee box.
    void resizeEvent(QResizeEvent *event) override;
    // Enter moves on through the header and ends on save (or exit when saving is not possible).
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Appends every row of source to FDM_Detail1 as new lines, field by field in FDM_Detail1's types,
    // leaving out the line keys and the fields named in skip, as a copy or a template fills lines;
    // the first line becomes current.
    void AppendCopiedLines(const db::MemTable &source, const QStringList &skip = {});

private:
    void BuildHeader(QGridLayout *grid);
    void BuildBottomBar(QVBoxLayout *layout);
    void PrepareNewSlip(qint64 copySourceId);
    void LoadSlipHeader(qint64 slipId);
    void FillNewSlipDefaults(const QString &billCode, const db::MemTable &styles, const QStringList &remarks);
    // The remark box lists remarks (its text is set by the caller).
    void FillRemarkBox(const QStringList &remarks);
    void FillSlipHeader(const db::MemTable &master);
    void CopySlipHeader(const db::MemTable &copy);
    void SaveSlipWorker(const SlipSnapshot &slip);
    // storedCode is the number the slip was stored under, shownCode the one the window showed.
    void AfterSave(const QString &result, qint64 newSlipId, const QString &shownCode, const QString &storedCode,
                   bool print, int styleId);
    void SetHeaderTextsFromRow(const db::MemTable &row, bool withNumberAndDate);

    // Everything the operator can change, as one text: compared with the state after loading.
    QString ContentFingerprint() const;

    QString m_loadedContent;
    // The number the window proposed for the new slip; a number that differs was typed.
    QString m_proposedBillCode;
    bool m_closeConfirmed = false;
    int m_billType;
    QWidget *m_host;
    QVBoxLayout *m_middle = nullptr;
    // Each reset is a new round of both; the two keep apart because each has its own display.
    JobSequence m_headerLoads;
    JobSequence m_lineLoads;
    int m_pendingLoads = 0;
};
