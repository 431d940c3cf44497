#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "导出打印图片": the operator chooses the print style, the file type and the folder of an export of
// printed slips. The choice is read from the dialog once it closed; ExportConfirmed tells whether
// there is one.
class TFrm_Clt_FrxExport1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_FrxExport1(QWidget *owner = nullptr);

    // The kind of the slips to export (0 with lines, 1 without): only its styles are offered; -1
    // offers every style. Set before the dialog is shown.
    int SlipKind = -1;

    QComboBox *BoxPrintStyle;
    QComboBox *BoxExportStyle;
    QLineEdit *Edit_OldPath;
    QPushButton *BitBtn2;  // "确定(&O)"
    QPushButton *BitBtn3;  // "退出(&C)"

    // The accepted choice.
    bool ExportConfirmed = false;
    int ExportStyleId = 0;
    int ExportTypeIndex = 0;   // 0 "JPG" ... 7 "XLSX", as report::ExportFormat counts them
    QString ExportFolder;      // always ending with "/"

    // The folder button: the folder picker, then the checks of the chosen path.
    void ChooseExportFolder();
    // "确定(&O)".
    void Accept();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
