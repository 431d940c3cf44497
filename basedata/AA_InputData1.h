#pragma once

#include "basedata/import/ImportMapping.h"
#include "platform/sheet/WorkbookReader.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

// "导入数据": imports payment items, payees or slips from one sheet of a workbook in three steps —
// the kind, workbook and sheet; the sheet column of every key; the import on a worker with the
// lists of what was imported and what failed.
class TFrm_AA_InputData1 : public QDialog
{
    Q_OBJECT
    // The main window's commands set the kind: 0 payment items, 1 payees, 2 slips.
    Q_PROPERTY(int InputKind READ importKind WRITE setImportKind)

public:
    explicit TFrm_AA_InputData1(QWidget *owner = nullptr);

    int importKind() const { return ImportKind; }
    void setImportKind(int kind) { ImportKind = kind; }

    QComboBox *Box_InputFlag;
    QLineEdit *Edit1;
    QToolButton *SpeedButton1;
    QComboBox *Box_Sheet;
    QLabel *Label5;
    QTableWidget *ValueListEditor1;
    QTreeWidget *ListView3;  // successes
    QTreeWidget *ListView2;  // failures
    QProgressBar *ProgressBar1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn4;
    QLabel *LB_OfficialURL;
    QStackedWidget *PageControl1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void SpeedButton1Click();
    void Label5Click();
    void BitBtn2Click();
    void BitBtn1Click();
    void N1Click();
    void N2Click();
    void fillMappingEditor();
    void readMappingEditor();
    void StartImport();
    void ShowImportResultLine(bool failed, const QString &text);
    void ExportResultList(QTreeWidget *list, const QString &fileName);

    int ImportKind = ImportItems;
    ImportMapping m_mapping;
    sheet::SheetCells m_sheet;
    QMenu *PopupMenu1;
};

// Makes the dialog the form of "TFrm_AA_InputData1" for the main window's commands.
void RegisterImportForm();
