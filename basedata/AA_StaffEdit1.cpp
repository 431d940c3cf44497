/*
 * Edits one staff member together with that person's rights, which are loaded and marked
 * separately from the record but saved with it. Before a load the dialog fixes the staff key,
 * limits what the operator may grant and starts a job for the stored rights; the record then fills
 * the boxes. A save gathers marks and boxes, checks them against the operator's own standing and
 * hands back a function that does the writing. StaffId ties these steps together, so it must be
 * set before the rights job and the record query use it.
 */
#include "basedata/AA_StaffEdit1.h"

#include "basedata/EditorBoxes.h"
#include "basedata/StaffRightsGrid.h"
#include "basedata/StaffSave.h"
#include "core/common/DateHelpers.h"
#include "core/kit/InitialsFollowName.h"
#include "core/kit/RunJob.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/shell/Rights.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QComboBox *Choice(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // An editable list only suggests: other text may be typed, up to 50 characters.
    box->setEditable(true);
    box->addItems(items);
    box->lineEdit()->setMaxLength(50);
    return box;
}

QCheckBox *Flag(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

DateBox *Date(QWidget *parent, const char *name)
{
    auto *box = new DateBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void SetChoice(QComboBox *box, const QString &text)
{
    // The index must be set before the text, because changing the index rewrites the edit line.
    // "本科" in the education list selects index 6; a stored text that is not in the list gives -1,
    // which clears the box, and the next line then shows that text all the same.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
}

} // namespace

TFrm_AA_StaffEdit1::TFrm_AA_StaffEdit1(QWidget *owner)
    : CatalogEditor(QStringLiteral("员工资料"), QStringLiteral("员工姓名："), QStringLiteral("员工编号："),
                    QStringLiteral("联系电话："), owner)
{
    setRights(QStringLiteral("0100303"), QStringLiteral("0100304"));
    QWidget *page = BasicPage;
    Edit_D1 = Date(page, "Edit_D1");
    Box_Sex = Choice(page, "Box_Sex", {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    Edit5 = EditorBox(page, "Edit5", 50);
    Box_EDU = Choice(page, "Box_EDU",
                     {QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("技校"),
                      QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
                      QStringLiteral("博士"), QStringLiteral("其它")});
    Edit6 = EditorBox(page, "Edit6", 50);
    Edit7 = EditorBox(page, "Edit7", 50);
    Edit8 = EditorBox(page, "Edit8", 50);
    Box_Department = PickBox(page, "Box_Department", QStringLiteral("下拉选择"));
    Edit_D2 = Date(page, "Edit_D2");
    Edit_D3 = Date(page, "Edit_D3");
    Edit9 = EditorBox(page, "Edit9", 50);
    Edit10 = EditorBox(page, "Edit10", 50);
    Edit11 = EditorBox(page, "Edit11", 50);
    Edit12 = EditorBox(page, "Edit12", 50);
    Edit13 = EditorBox(page, "Edit13", 50);
    Edit14 = EditorBox(page, "Edit14", 50);
    Memo1 = RemarkBox(page);
    Memo1->setFixedHeight(56);
    CB_GLY = Flag(page, "CB_GLY", QStringLiteral("管理员标志"));
    CB_GLY->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    CB_ZG = Flag(page, "CB_ZG", QStringLiteral("主管标志"));
    CB_KJ = Flag(page, "CB_KJ", QStringLiteral("会计标志"));
    CB_SKR = Flag(page, "CB_SKR", QStringLiteral("付款人标志"));
    CB_YWY = Flag(page, "CB_YWY", QStringLiteral("业务员标志"));
    CB_LZ = Flag(page, "CB_LZ", QStringLiteral("离职标志"));
    LB_UpdateLog = UpdateLogLabel(page);

    auto *grid = new QGridLayout(page);
    // The returned number serves as the first free grid row: the remark goes there, the flags one
    // row below and the update log two below. All three span columns 1 to 3, beside the caption
    // column.
    const int next = AddCaptionedBoxes(grid, page,
                                       {{"出生日期：", Edit_D1}, {"性别：", Box_Sex}, {"籍贯：", Edit5},
                                        {"学历：", Box_EDU}, {"专业：", Edit6}, {"毕业院校：", Edit7},
                                        {"职务：", Edit8}, {"部门：", Box_Department}, {"入职日期：", Edit_D2},
                                        {"离职日期：", Edit_D3}, {"身份证号：", Edit9}, {"邮编：", Edit10},
                                        {"地址：", Edit11}, {"微信：", Edit12}, {"邮箱：", Edit13}, {"QQ：", Edit14}});
    grid->addWidget(new QLabel(QStringLiteral("备注："), page), next, 0);
    grid->addWidget(Memo1, next, 1, 1, 3);
    auto *flags = new QHBoxLayout;
    for (QCheckBox *flag : {CB_GLY, CB_ZG, CB_KJ, CB_SKR, CB_YWY, CB_LZ})
        flags->addWidget(flag);
    flags->addStretch();
    grid->addLayout(flags, next + 1, 1, 1, 3);
    grid->addWidget(LB_UpdateLog, next + 2, 1, 1, 3);

    RightsPage = new QWidget(PageControl1);
    StringGrid1 = new StaffRightsGrid(RightsPage);
    (new QVBoxLayout(RightsPage))->addWidget(StringGrid1);
    PageControl1->addTab(RightsPage, QStringLiteral("权限设置"));

    // Its parent is the dialog and it sits in the button column, so this flag stays visible
    // whichever tab is shown, unlike the other flags, which live on the basic page.
    CB_DL = Flag(this, "CB_DL", QStringLiteral("登陆标志"));
    CB_DL->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ButtonColumn->insertWidget(0, CB_DL);
    AID_Right = new ActivityIndicator(this);
    AID_Right->setColor(Qt::darkGray);
    ButtonColumn->addWidget(AID_Right, 0, Qt::AlignHCenter);

    // A popup window of its own lets the department list extend past the dialog's edges.
    PL_OneQuery = new QWidget(this, Qt::Popup);
    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery(PL_OneQuery);
    (new QVBoxLayout(PL_OneQuery))->addWidget(Frm_AA_OneQuery1);
    PL_OneQuery->resize(300, 320);
    Box_Department->setPopupPanel(PL_OneQuery);
    // The query is set up at every opening of the popup, not once here, so each opening starts
    // from a fresh setup on the department table.
    connect(Box_Department, &PopupEdit::initPopup, this, [this] {
        SetupOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, QString(), PL_OneQuery, Box_Department,
                      QStringLiteral("aa_department"), QStringLiteral("departmentid"), QStringLiteral("*"),
                      QStringLiteral("departmentid"), QString());
    });

    InitialsFollowName(Edit1, Edit2);
    // Connected to leaving or confirming the box, not to each keystroke, so a half-typed number is
    // not evaluated. The destructor cuts this same connection.
    connect(Edit9, &QLineEdit::editingFinished, this, &TFrm_AA_StaffEdit1::Edit9Exit);
    setEnterOrder({Edit1, Edit2, Edit3, Edit4, Edit_D1, Box_Sex, Edit5, Box_EDU, Edit6, Edit7, Edit8, Box_Department,
                   Edit_D2, Edit_D3, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Memo1});
    // Enter in the phone box moves on to the first tab's boxes, so that tab must be the shown one;
    // this filter runs before the kit's, which then moves the focus.
    Edit4->installEventFilter(this);
    resize(1000, 620);
}

TFrm_AA_StaffEdit1::~TFrm_AA_StaffEdit1()
{
    // The box loses the focus while the dialog is taken apart: no clean-up of a half-gone dialog.
    Edit9->disconnect(this);
}

// The key is not consumed here: after the tab switch it still goes to the base class, which
// handles it as in any other box.
bool TFrm_AA_StaffEdit1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit4 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            PageControl1->setCurrentIndex(0);
    }
    return RecordDialog::eventFilter(watched, event);
}

// The key comes first because the rights job captures StaffId by value and Load binds it as the
// query parameter. Setting it later would read the rights of the previously edited person.
void TFrm_AA_StaffEdit1::BeforeLoad()
{
    StaffId = EditedRowKey(QStringLiteral("staffid"));
    ApplyRightsRestriction();
    StartRightsLoad();
}

void TFrm_AA_StaffEdit1::ApplyRightsRestriction()
{
    const bool administrator = IsAdministrator();
    // Without the right to set rights the tab is gone and nothing of it changes on a save.
    const bool mayGrant = administrator || HasRight(QStringLiteral("0102003"));
    PageControl1->setTabVisible(PageControl1->indexOf(RightsPage), mayGrant);
    // Only an administrator makes administrators, and nobody grants a right he lacks himself.
    CB_GLY->setEnabled(administrator);
    // Administrators get no filter at all. For others the grid asks this function for a right's
    // code, and it answers from the operator's own rights.
    if (!administrator)
        StringGrid1->setGrantable([](const QString &code) { return HasRight(code); });
}

void TFrm_AA_StaffEdit1::StartRightsLoad()
{
    // The marks stay locked until the stored rights are in: marks set before would be overwritten,
    // and after a failed read a save must not touch rights it never saw.
    StringGrid1->setEnabled(false);
    StringGrid1->PrepareRightsGrid();
    JobOptions options;
    options.siteCode = QStringLiteral("T_31070");
    options.indicator = AID_Right;
    // Carries the rows and the outcome together, so that a failed read can be told from a person
    // who simply has no rights; both may come with no rows.
    struct Loaded {
        db::MemTable rows;
        bool ok = false;
    };
    // The job works on its own copy of the key and on local rows, so the widgets are touched only
    // in the second function. When the read fails, that function returns early and the grid stays
    // disabled.
    RunJob(
        this, options,
        [staffId = StaffId] {
            Loaded loaded;
            loaded.ok = StaffRightsGrid::LoadStaffRights(staffId, loaded.rows);
            return loaded;
        },
        [this](const Loaded &loaded) {
            if (!loaded.ok)
                return;
            StringGrid1->ShowRightsGrid(loaded.rows);
            StringGrid1->setEnabled(true);
        });
}

// The key is passed as parameter ?1 and is not pasted into the condition text. This runs after
// BeforeLoad has set StaffId.
RecordLoad TFrm_AA_StaffEdit1::Load() const
{
    return {.from = QStringLiteral("aa_staff a"),
            .fields = StaffFields,
            .order = QStringLiteral("staffid asc"),
            .condition = QStringLiteral("a.staffid=?1"),
            .labelForm = QStringLiteral("员工目录主项"),
            .params = {StaffId}};
}

// A flag of 0 means a new staff member, any other value a loaded record. The two helpers pass the
// flag on with each field name, so most boxes need no case of their own; only the name,
// department, login and payer boxes choose their own start value.
void TFrm_AA_StaffEdit1::FillControls(int flag)
{
    const auto text = [this, flag](const char *field) { return LoadedText(flag, QLatin1String(field)); };
    const auto truth = [this, flag](const char *field) { return LoadedFlag(flag, QLatin1String(field)); };
    // A new person has no key yet. Clearing it keeps the key of the person shown before from being
    // carried into the next save.
    if (flag == 0)
        StaffId = 0;
    // The proposed name serves the first new staff member only: the kit empties it after a save.
    Edit1->setText(flag ? text("name") : InitialName);
    Edit2->setText(text("namecode"));
    Edit3->setText(text("tablecode"));
    Edit4->setText(text("phone"));
    Edit_D1->setDateText(text("birthday"));
    // The two choice boxes go through SetChoice, so stored texts outside their lists are shown and
    // survive the next save.
    SetChoice(Box_Sex, text("sex"));
    Edit5->setText(text("place"));
    SetChoice(Box_EDU, text("education"));
    Edit6->setText(text("professional"));
    Edit7->setText(text("school"));
    Edit8->setText(text("job"));
    Box_Department->setText(flag ? text("department_name") : DefaultDepartmentName);
    Edit_D2->setDateText(text("entrydate"));
    Edit_D3->setDateText(text("leavedate"));
    Edit9->setText(text("idcard"));
    Edit10->setText(text("zip"));
    Edit11->setText(text("adr"));
    Edit12->setText(text("wxcode"));
    Edit13->setText(text("e_mail"));
    Edit14->setText(text("qq"));
    Memo1->setPlainText(text("remark"));
    // A new staff member may log in and pays; every other duty is given on purpose.
    CB_LZ->setChecked(truth("useflag"));
    // For a new person the box starts ticked whatever the loaded data hold; for an existing one
    // the stored flag decides, so a withdrawn login stays withdrawn.
    CB_DL->setChecked(flag ? truth("loginflag") : true);
    CB_ZG->setChecked(truth("zg_flag"));
    CB_KJ->setChecked(truth("kj_flag"));
    CB_SKR->setChecked(flag ? truth("sk_flag") : true);
    CB_YWY->setChecked(truth("ywy_flag"));
    CB_GLY->setChecked(truth("gly_flag"));
    ShowUpdateLog(LB_UpdateLog, flag);
}

// An empty result leaves the birth date as it is, so a date entered by hand is not wiped by a
// blank number. A date that is found replaces whatever stood there.
void TFrm_AA_StaffEdit1::Edit9Exit()
{
    const QString birthday = GetBirthdayFromIdCard(Edit9->text().trimmed());
    if (!birthday.isEmpty())
        Edit_D1->setDateText(birthday);
}

// Copies the boxes into plain values, so the save function can work without the widgets. Texts are
// taken as typed, without trimming, and the department goes along as its name, not as a key.
StaffInput TFrm_AA_StaffEdit1::ReadInput() const
{
    StaffInput input;
    input.name = Edit1->text();
    input.namecode = Edit2->text();
    input.tablecode = Edit3->text();
    input.phone = Edit4->text();
    input.birthday = Edit_D1->dateText();
    input.sex = Box_Sex->currentText();
    input.place = Edit5->text();
    input.education = Box_EDU->currentText();
    input.professional = Edit6->text();
    input.school = Edit7->text();
    input.job = Edit8->text();
    input.department_name = Box_Department->text();
    input.entrydate = Edit_D2->dateText();
    input.leavedate = Edit_D3->dateText();
    input.idcard = Edit9->text();
    input.zip = Edit10->text();
    input.adr = Edit11->text();
    input.wxcode = Edit12->text();
    input.e_mail = Edit13->text();
    input.qq = Edit14->text();
    input.remark = Memo1->toPlainText();
    input.useflag = CB_LZ->isChecked();
    input.loginflag = CB_DL->isChecked();
    input.zg_flag = CB_ZG->isChecked();
    input.kj_flag = CB_KJ->isChecked();
    input.sk_flag = CB_SKR->isChecked();
    input.ywy_flag = CB_YWY->isChecked();
    input.gly_flag = CB_GLY->isChecked();
    return input;
}

// The order matters: the marks must be in the rights table before the grant check and the change
// count read it, and both must be done before the request is built. SaveMode 2 updates the row
// being edited, whose key is read again here.
RecordSave TFrm_AA_StaffEdit1::Save()
{
    const bool update = SaveMode == 2;
    if (update)
        StaffId = EditedRowKey(QStringLiteral("staffid"));
    // The marks go into the rights table first: after a failed save they stay there and the next
    // attempt sends the same rights.
    StringGrid1->ApplyRightChanges();
    const StaffInput input = ReadInput();
    const StaffGrantor grantor = CurrentGrantor();
    // When no update is made the flag passed on is 0, as for a new record in FillControls, so the
    // comparison does not run against the person loaded earlier.
    const auto loadedFlag = [this, update](const char *field) { return LoadedFlag(update, QLatin1String(field)); };
    const QString refused = CheckStaffGrant(grantor, loadedFlag("gly_flag"), input.gly_flag, StringGrid1->FDM_Right);
    // A refusal is returned as a save function too: it ignores the row, writes nothing and gives
    // back the text, so the caller handles it through the same path as a real save.
    if (!refused.isEmpty())
        return [refused](db::MemTable &) { return refused; };
    // True only if operators change their own rights or administrator flag. Operator 7 saving
    // record 7 with two changed rights gives true; changing just the phone number, or saving
    // record 8, gives false. It is worked out now, against the flag as loaded, and kept for
    // SavedRow.
    m_savingOperator = update && StaffId == grantor.staffId
                       && (StringGrid1->FDM_Right.changeCount() > 0 || input.gly_flag != loadedFlag("gly_flag"));
    const SaveRequest request = BuildStaffSaveRequest(SaveMode, StaffId, input, FDM_Edit1, StringGrid1->FDM_Right,
                                                      grantor.name, NowText());
    // The function holds copies of the request and the grantor and does not refer to the dialog.
    // The key it receives is dropped here; SavedRow takes the key from the saved row instead.
    return [request, grantor](db::MemTable &row) {
        qint64 key = 0;
        return SaveStaff(request, grantor, row, key);
    };
}

void TFrm_AA_StaffEdit1::SavedRow()
{
    // A new person gets a real key here, replacing the 0 set when the empty form was filled.
    StaffId = FDM_Edit1.value(0, QStringLiteral("staffid")).toInt();
    // The flag is only raised, never lowered here, so saving someone else afterwards does not undo
    // the notice that the operator's own rights changed.
    if (m_savingOperator)
        OperatorChangedFlag = true;
    if (SaveMode == 0)
        StringGrid1->KeepMarksForNewStaff();
}
