/*
 * Edits one payee on top of the shared catalog editor, which supplies the name, code and phone
 * boxes and drives the steps here. BeforeLoad fixes the key, Load describes the query for that
 * key, and FillControls puts the row, or the defaults of a new payee, into the boxes. Save gathers
 * the boxes into a PayeeInput and returns the function that writes it. The category tree loads
 * separately through CategoryPopup.
 */
#include "basedata/AA_CompanyEdit1.h"

#include "basedata/CategoryPopup.h"
#include "basedata/EditorBoxes.h"
#include "basedata/PayeeSave.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/InitialsFollowName.h"
#include "core/session/Globals.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/WebAddresses.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

TFrm_AA_CompanyEdit1::TFrm_AA_CompanyEdit1(QWidget *owner)
    : CatalogEditor(QStringLiteral("收款单位资料"), QStringLiteral("单位名称："), QStringLiteral("单位编号："),
                    QStringLiteral("联系电话："), owner)
{
    setRights(QStringLiteral("0100503"), QStringLiteral("0100504"));
    QWidget *page = BasicPage;
    Box_Goodstype = PickBox(page, "Box_Goodstype", QStringLiteral("下拉选择或双击删除"));
    Edit5 = EditorBox(page, "Edit5", 50);
    Edit6 = EditorBox(page, "Edit6", 50);
    Edit7 = EditorBox(page, "Edit7", 10);
    Edit8 = EditorBox(page, "Edit8", 100);
    // The box numbers do not follow the screen: Edit12 to Edit14 hold bank, account and tax number
    // and stand between the address and the web address. FillControls and Save repeat this
    // pairing, so a box that moves to another field has to change in both.
    Edit12 = EditorBox(page, "Edit12", 50);
    Edit13 = EditorBox(page, "Edit13", 50);
    Edit14 = EditorBox(page, "Edit14", 50);
    Edit9 = EditorBox(page, "Edit9", 50);
    Edit10 = EditorBox(page, "Edit10", 50);
    Edit11 = EditorBox(page, "Edit11", 50);
    Memo1 = RemarkBox(page);
    Memo1->setFixedHeight(60);
    HighlightWebAddresses(Memo1);
    CheckBox1 = new QCheckBox(QStringLiteral("停用标志："), page);
    LB_UpdateLog = UpdateLogLabel(page);
    auto *grid = new QGridLayout(page);
    // AddCaptionedBoxes returns the row for what follows: the remark goes there, and the stop mark
    // and the update log share the row below.
    const int next = AddCaptionedBoxes(grid, page,
                                       {{"类别：", Box_Goodstype}, {"联系人：", Edit5}, {"微信：", Edit6},
                                        {"邮编：", Edit7}, {"地址：", Edit8}, {"开户银行：", Edit12},
                                        {"开户账号：", Edit13}, {"税号：", Edit14}, {"网址：", Edit9},
                                        {"邮箱：", Edit10}, {"QQ：", Edit11}});
    grid->addWidget(new QLabel(QStringLiteral("备注："), page), next, 0);
    grid->addWidget(Memo1, next, 1, 1, 3);
    grid->addWidget(CheckBox1, next + 1, 1);
    grid->addWidget(LB_UpdateLog, next + 1, 2, 1, 2);

    AID_Tree = new ActivityIndicator(this);
    AID_Tree->setColor(Qt::darkGray);
    ButtonColumn->addWidget(AID_Tree, 0, Qt::AlignHCenter);
    // The popup is given the category box and the indicator, so both have to be created before it.
    Categories = new CategoryPopup(Box_Goodstype, AID_Tree,
                                   {QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"),
                                    QStringLiteral("T_31010")},
                                   this);
    Categories->nextBox = Edit5;

    // The setting "lower2upper" upper-cases the letters a to z of a payee's name as it is left.
    InitialsFollowName(Edit1, Edit2,
                       {.tidyOnLeaving = [](const QString &name) {
                            // The setting is read each time the name is left, not once at
                            // construction. With it on, "abc公司" becomes "ABC公司"; with it off the
                            // name comes back unchanged.
                            return CurrentSettings().UpperCasePayeeNameFlag ? UpperCaseAscii(name) : name;
                        },
                        .trimmed = true});
    // The order follows the boxes on the page, with the bank and tax boxes ahead of Edit9. A new
    // box needs its place here as well as in the grid.
    setEnterOrder({Edit1, Edit2, Edit3, Edit4, Box_Goodstype, Edit5, Edit6, Edit7, Edit8, Edit12, Edit13, Edit14,
                   Edit9, Edit10, Edit11, Memo1});
    resize(640, 470);
}

void TFrm_AA_CompanyEdit1::BeforeLoad()
{
    // Load and the update in Save both use this key, so it is fetched before either of them runs.
    PayeeId = EditedRowKey(QStringLiteral("companyid"));
}

RecordLoad TFrm_AA_CompanyEdit1::Load() const
{
    return {.from = PayeeListFrom,
            .fields = PayeeListFields,
            .order = QStringLiteral("companyid asc"),
            .condition = QStringLiteral("companyid=?1"),
            .labelForm = QStringLiteral("收款单位目录主项"),
            .params = {PayeeId}};
}

void TFrm_AA_CompanyEdit1::FillControls(int flag)
{
    const auto text = [this, flag](const char *field) { return LoadedText(flag, QLatin1String(field)); };
    // The categories come once the dialog is up, beside the operator's typing.
    if (!m_treeRequested) {
        // FillControls can run again in the same dialog, for instance for the next new payee after
        // a save. The mark keeps the category tree from being requested a second time.
        m_treeRequested = true;
        Categories->Load();
    }
    // The proposed name serves the first new payee only: the kit empties it after a save.
    Edit1->setText(flag ? text("name") : InitialName);
    Edit2->setText(text("namecode"));
    Edit3->setText(text("tablecode"));
    Edit4->setText(text("phone"));
    Edit5->setText(text("linkman"));
    Edit6->setText(text("wxcode"));
    Edit7->setText(text("zip"));
    Edit8->setText(text("adr"));
    Edit12->setText(text("bank_name"));
    Edit13->setText(text("bank_no"));
    Edit14->setText(text("tax_no"));
    Edit9->setText(text("url"));
    Edit10->setText(text("e_mail"));
    Edit11->setText(text("qq"));
    Memo1->setPlainText(text("remark"));
    ShowUpdateLog(LB_UpdateLog, flag);
    // A new payee starts unstopped and in the default category. The return matters, because the
    // lines below read row 0 of the loaded table, which a new payee does not have to offer.
    if (flag == 0) {
        CheckBox1->setChecked(false);
        Categories->Set(DefaultTypeId, DefaultTypeName);
        return;
    }
    // No category is 0; a NULL of an older row reads the same.
    Categories->Set(FDM_Edit1.value(0, QStringLiteral("companytypeid")).toInt(), text("by_companytype"));
    CheckBox1->setChecked(LoadedFlag(flag, QStringLiteral("useflag")));
}

RecordSave TFrm_AA_CompanyEdit1::Save()
{
    // The boxes are read here, before the returned function runs. That function holds copies and
    // touches no widget, so it does not depend on the dialog's controls.
    PayeeInput input;
    input.name = Edit1->text();
    input.namecode = Edit2->text();
    input.tablecode = Edit3->text();
    input.phone = Edit4->text();
    input.linkman = Edit5->text();
    // The category is saved by the id in the box's tag; the name it displays is not part of the
    // input.
    input.companytypeid = Box_Goodstype->tag();
    input.wxcode = Edit6->text();
    input.zip = Edit7->text();
    input.adr = Edit8->text();
    input.bank_name = Edit12->text();
    input.bank_no = Edit13->text();
    input.tax_no = Edit14->text();
    input.url = Edit9->text();
    input.e_mail = Edit10->text();
    input.qq = Edit11->text();
    input.remark = Memo1->toPlainText();
    input.stopped = CheckBox1->isChecked();
    // Mode 2 updates the payee under its key and also passes the row as it was loaded, while other
    // modes insert. The loaded row is captured by copy, so a later change of FDM_Edit1 does not
    // reach the save.
    if (SaveMode == 2)
        return [input, loaded = FDM_Edit1, id = PayeeId](db::MemTable &row) { return UpdatePayee(id, input, loaded, row); };
    return [input](db::MemTable &row) { return InsertPayee(input, row); };
}
