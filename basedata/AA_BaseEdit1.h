#pragma once

#include "core/kit/RecordDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// One entry of the system dictionary (a unit, payment way, template name or remark): its name,
// initials, default mark and stop mark. Opened by the dictionary window and by the "新增" of the
// unit and payment-way lookups, which hand over the kind as Caption/LabelWord/TableName/KeyField.
class TFrm_AA_BaseEdit1 : public RecordDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER DictKind)
    Q_PROPERTY(QString LabelWord MEMBER DictLabel)
    Q_PROPERTY(QString TableName MEMBER DictTable)
    Q_PROPERTY(QString NameField MEMBER DictNameField)
    Q_PROPERTY(QString KeyField MEMBER DictKeyField)
public:
    explicit TFrm_AA_BaseEdit1(QWidget *owner = nullptr);

    QString DictKind;
    QString DictLabel;
    QString DictTable;
    QString DictNameField = QStringLiteral("name");
    QString DictKeyField;
    int EntryId = 0;

    QLabel *Label4;
    QLineEdit *Edit1;  // name
    QLineEdit *Edit2;  // initials
    QCheckBox *CheckBox2;  // "默认标志"
    QCheckBox *CheckBox1;  // "停用标志"

protected:
    void BeforeLoad() override;
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    bool CheckInput() override;
    RecordSave Save() override;

private:
    // 0 or 1 for the two remark kinds, -1 for the kinds without typeflag.
    int RemarkType() const;
};
