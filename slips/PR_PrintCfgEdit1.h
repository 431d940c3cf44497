#pragma once

#include "core/kit/RecordDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
namespace grid {
class DataGrid;
}

// "打印资料": creates a print style (the kind's next running number, a template file in Print named
// after it, copied from the kind's default template or from an imported file, and the pr_printcfg
// row) or changes the name, title, remark and default mark of one. The catalog sets the mode, the
// kind, the imported file and its grid before showing it; a save writes the stored row into that
// grid's table and closes.
//
// The kit's editor fits but for its buttons: there is no "保存新增", and save and cancel carry the
// captions "保存(&S)" and "取消(&C)".
class TFrm_PR_PrintCfgEdit1 : public RecordDialog
{
    Q_OBJECT
public:
    explicit TFrm_PR_PrintCfgEdit1(QWidget *owner = nullptr);

    int EditMode = 0;  // 0 creates a style, 1 changes the grid's current style
    int StyleKind = 0;
    QString ImportFile;
    grid::DataGrid *ListView = nullptr;

    int StyleId = 0;
    int NextCurNo = 0;
    QString PrintFileName;
    QString TemplateSource;

    // The kind's highest running number (a row with "curno" when creating).
    db::MemTable FDM_MaxNo;

    QComboBox *ComboBox1;
    QLineEdit *Edit1;  // 样式名称
    QLineEdit *Edit2;  // 自定义抬头
    QLineEdit *Edit4;  // 说明
    QLineEdit *Edit3;  // 打印文件名称
    QCheckBox *CheckBox1;

protected:
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    bool CheckInput() override;
    RecordSave Save() override;
    void SavedRow() override;

private:
    void FormShow();
    RecordSave SaveNewStyle();
    RecordSave SaveChangedStyle();
};
