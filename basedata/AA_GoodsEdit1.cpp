/*
 * Edits one payment item and turns the input into a database insert or update. BeforeLoad notes
 * the key of the edited row, Load describes the query for it, and FillControls spreads the loaded
 * row, or the defaults of a new item, over the boxes. When saving, CheckInput settles the name and
 * the price first, then Save collects the values and returns a function that does the writing. The
 * price is kept twice, as a number in m_price and as formatted text in Edit10; Price and ShowPrice
 * keep the two in step.
 */
#include "basedata/AA_GoodsEdit1.h"

#include "basedata/CategoryPopup.h"
#include "basedata/EditorBoxes.h"
#include "core/common/TextHelpers.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/kit/InitialsFollowName.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FloatFormat.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/PopupEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TFrm_AA_GoodsEdit1::TFrm_AA_GoodsEdit1(QWidget *owner)
    : CatalogEditor(QStringLiteral("付款项目资料"), QStringLiteral("项目名称："), QStringLiteral("项目编号："),
                    QStringLiteral("规格："), owner)
{
    QWidget *basic = BasicPage;
    Box_Goodstype = PickBox(basic, "Box_Goodstype", QStringLiteral("下拉选择或双击删除"));
    Box_Unit = PickBox(basic, "Box_Unit", QStringLiteral("下拉选择或双击删除"));
    for (PopupEdit *box : {Box_Goodstype, Box_Unit})
        box->setToolTip(box->placeholderText());
    Edit10 = new QLineEdit(basic);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    Edit10->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto *form = new QGridLayout(basic);
    form->addWidget(new QLabel(QStringLiteral("类别："), basic), 0, 0);
    form->addWidget(Box_Goodstype, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("单位："), basic), 0, 2);
    form->addWidget(Box_Unit, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("单价："), basic), 1, 0);
    form->addWidget(Edit10, 1, 1);
    // The grid position comes from i + 1, two fields to a row. Field 0 lands in row 2 at columns 2
    // and 3, field 1 in row 3 at columns 0 and 1, and field 5 in row 5 at columns 0 and 1, which
    // leaves row 6 free for the remark. The object names run from Edit16 to Edit21; the temporary
    // name lives until the EditorBox call has returned.
    for (int i = 0; i < 6; ++i) {
        QLineEdit *field = EditorBox(basic, ("Edit" + QByteArray::number(16 + i)).constData(), 50);
        UserFields.append(field);
        const int row = 2 + (i + 1) / 2;
        const int column = (i + 1) % 2 * 2;
        form->addWidget(new QLabel(QStringLiteral("自定义%1：").arg(i + 1), basic), row, column);
        form->addWidget(field, row, column + 1);
    }
    Memo1 = RemarkBox(basic);
    Memo1->setMaximumHeight(90);
    form->addWidget(new QLabel(QStringLiteral("备注："), basic), 6, 0);
    form->addWidget(Memo1, 6, 1, 1, 3);
    CheckBox1 = new QCheckBox(QStringLiteral("停用标志："), basic);
    CheckBox1->setLayoutDirection(Qt::RightToLeft);
    LB_UpdateLog = UpdateLogLabel(basic);
    form->addWidget(CheckBox1, 7, 0, 1, 2, Qt::AlignLeft);
    form->addWidget(LB_UpdateLog, 7, 2, 1, 2);
    AID_Tree = new ActivityIndicator(basic);
    form->addWidget(AID_Tree, 8, 3, Qt::AlignRight);

    // The popup works on Box_Goodstype and AID_Tree, so both must exist before it is made. Save
    // later takes the chosen category from the tag of Box_Goodstype.
    Categories = new CategoryPopup(Box_Goodstype, AID_Tree,
                                   {QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"),
                                    QStringLiteral("B_13002")},
                                   this);
    Categories->nextBox = Box_Unit;

    PL_OneQuery = new QWidget(this, Qt::Popup);
    Frm_AA_OneQuery1 = new TFrm_AA_OneQuery(PL_OneQuery);
    auto *unitLayout = new QVBoxLayout(PL_OneQuery);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->addWidget(Frm_AA_OneQuery1);
    PL_OneQuery->resize(320, 300);
    Box_Unit->setPopupPanel(PL_OneQuery);
    // The lookup is set up when the box asks for its popup, not in the constructor, so a unit
    // query is prepared only once the list is wanted.
    connect(Box_Unit, &PopupEdit::initPopup, this, [this] {
        SetupOneQuery(Frm_AA_OneQuery1, 0, nullptr, nullptr, QString(), PL_OneQuery, Box_Unit,
                      QStringLiteral("aa_unit"), QStringLiteral("unitid"), QStringLiteral("*"),
                      QStringLiteral("unitid"), QString());
    });

    // Enter walks the boxes in this order, with the user fields after the price. The remark and
    // the stop mark are not part of the chain.
    QList<QWidget *> order{Edit1, Edit2, Edit3, Edit4, Box_Goodstype, Box_Unit, Edit10};
    for (QLineEdit *field : UserFields)
        order.append(field);
    setEnterOrder(order);
    setRights(QStringLiteral("0100803"), QStringLiteral("0100804"));

    InitialsFollowName(Edit1, Edit2);
    // Leaving the box reads the typed text and shows it again in the display format; text that is
    // not a number becomes 0 at this point.
    connect(Edit10, &QLineEdit::editingFinished, this, [this] { ShowPrice(Price()); });
    resize(844, 521);
}

// An untouched box returns m_price, because its text may be rounded by the display format and
// reading it back would lose digits. Typed text loses its thousands commas first: "1,234.5" gives
// 1234.5, while "abc" or an empty box gives 0.
double TFrm_AA_GoodsEdit1::Price() const
{
    // The box shows the price in the display format; only what the operator typed is read back.
    if (!Edit10->isModified())
        return m_price;
    QString text = Edit10->text();
    text.remove(u',');
    bool ok = false;
    const double price = text.trimmed().toDouble(&ok);
    return ok ? price : 0.0;
}

// setText clears the modified mark of the box, so after this call Price() answers from m_price
// until the operator types again. Setting the text in another way would leave m_price out of date.
void TFrm_AA_GoodsEdit1::ShowPrice(double price)
{
    m_price = price;
    Edit10->setText(FormatFloat(NumberDisplayFormat(1), price));
    if (Edit10->text().isEmpty())
        Edit10->setText(QStringLiteral("0"));
}

// With negative amounts off, -5 becomes 0; with them on, it stays -5. ShowPrice runs in both
// cases, so typed text also ends up in m_price.
void TFrm_AA_GoodsEdit1::ClampNegativePrice()
{
    const double price = Price();
    ShowPrice(price < 0 && !CurrentSettings().AllowNegativeAmount ? 0.0 : price);
}

void TFrm_AA_GoodsEdit1::BeforeLoad()
{
    // The key must be known before Load runs, which binds ItemId as ?1; Save uses it again in the
    // update's key condition.
    ItemId = EditedRowKey(QStringLiteral("goodsid"));
    Categories->Load();
}

RecordLoad TFrm_AA_GoodsEdit1::Load() const
{
    return {.from = ItemListFrom,
            .fields = ItemListFields,
            .order = QStringLiteral("goodsid asc"),
            .condition = QStringLiteral("a.goodsid=?1"),
            .labelForm = QStringLiteral("付款项目目录主项"),
            .params = {ItemId}};
}

// A flag of 0 means a new item: the name starts from InitialName, the price from 0 and the
// category from the defaults. Otherwise the values come from row 0 of FDM_Edit1.
void TFrm_AA_GoodsEdit1::FillControls(int flag)
{
    const auto text = [this, flag](const QString &field) { return LoadedText(flag, field); };
    Edit1->setText(flag ? text(QStringLiteral("name")) : InitialName);
    Edit2->setText(text(QStringLiteral("namecode")));
    Edit3->setText(text(QStringLiteral("tablecode")));
    Edit4->setText(text(QStringLiteral("goodsmodal")));
    Box_Unit->setText(text(QStringLiteral("unit_name")));
    // The unit is loaded and saved by its name. The tag is cleared so that no key from an earlier
    // pick stays beside the new text.
    Box_Unit->setTag(0);
    for (int i = 0; i < UserFields.size(); ++i)
        UserFields[i]->setText(text(QStringLiteral("suserdef%1").arg(i + 1)));
    Memo1->setPlainText(text(QStringLiteral("remark")));
    ShowPrice(flag ? FDM_Edit1.value(0, QStringLiteral("price")).toDouble() : 0.0);
    CheckBox1->setChecked(LoadedFlag(flag, QStringLiteral("useflag")));
    if (flag)
        Categories->Set(FDM_Edit1.value(0, QStringLiteral("goodstypeid")).toInt(), text(QStringLiteral("by_goodstype")));
    else
        Categories->Set(DefaultTypeId, DefaultTypeName);
    ShowUpdateLog(LB_UpdateLog, flag);
}

bool TFrm_AA_GoodsEdit1::CheckInput()
{
    // A stored name the operator left alone keeps its blanks.
    const QString storedName = SaveMode == 2 ? FDM_Edit1.value(0, QStringLiteral("name")).toString() : QString();
    Edit1->setText(TypedValue(Edit1->text(), storedName));
    // The base check sees the name as TypedValue returned it. The price is settled only after that
    // check passes, so a refused save leaves the price box as typed.
    if (!CatalogEditor::CheckInput())
        return false;
    ClampNegativePrice();
    return true;
}

// The controls are read here and the results copied into the returned function, which touches no
// control when it runs. Text from the boxes passes through EscapeSqlText before it is put between
// quotes; a new text field must do the same.
RecordSave TFrm_AA_GoodsEdit1::Save()
{
    const QDateTime now = Now();
    const QString today = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString op = EscapeSqlText(CurrentSession().OperatorName);
    // Up to 15 significant digits are written, so 0.1 goes out as 0.1 and not with the tail of its
    // binary form.
    const QString price = QString::number(Price(), 'g', 15);
    const int typeId = Box_Goodstype->tag();
    const bool stopped = CheckBox1->isChecked();
    // A typed code is taken in plain form; a stored one the operator left alone stays as it is.
    const QString typedCode =
        TypedCode(Edit3->text(), SaveMode == 2 ? FDM_Edit1.value(0, QStringLiteral("tablecode")).toString() : QString());
    QList<QPair<QString, QString>> texts{{QStringLiteral("name"), Edit1->text()},
                                         {QStringLiteral("namecode"), Edit2->text()},
                                         {QStringLiteral("tablecode"), typedCode},
                                         {QStringLiteral("goodsmodal"), Edit4->text()},
                                         {QStringLiteral("unit_name"), Box_Unit->text()}};
    for (int i = 0; i < UserFields.size(); ++i)
        texts.append({QStringLiteral("suserdef%1").arg(i + 1), UserFields[i]->text()});
    texts.append({QStringLiteral("remark"), Memo1->toPlainText()});
    const QString code = EscapeSqlText(typedCode);
    const QString table = QStringLiteral("aa_goods");

    if (SaveMode == 2) {
        const db::MemTable &loaded = FDM_Edit1;
        // Only fields that differ from the loaded row enter the list, so columns the operator left
        // alone are not overwritten with old values.
        QStringList set;
        for (const auto &[field, value] : texts) {
            if (value != loaded.value(0, field).toString())
                set << field + QStringLiteral("='") + EscapeSqlText(value) + u'\'';
        }
        if (loaded.value(0, QStringLiteral("goodstypeid")).toInt() != typeId)
            set << QStringLiteral("goodstypeid=") + QString::number(typeId);
        // An exact comparison works for an untouched price, since ShowPrice stored the loaded
        // number itself and not its rounded display.
        if (loaded.value(0, QStringLiteral("price")).toDouble() != Price())
            set << QStringLiteral("price=") + price;
        if ((loaded.value(0, QStringLiteral("useflag")).toInt() != 0) != stopped)
            set << QStringLiteral("useflag=") + QString::number(int(stopped));
        // These two are added without a comparison, so the set list is not empty even when nothing
        // else changed.
        set << QStringLiteral("updatetime='") + stamp + QStringLiteral("',updateop='") + op + u'\'';
        // The comparison is case-sensitive, so changing "a1" to "A1" counts as a change and builds
        // the same-code condition. An unchanged code gets the condition goodsid<0 in its place.
        const bool codeChanged = typedCode != loaded.value(0, QStringLiteral("tablecode")).toString();
        const QString key = QStringLiteral("goodsid=") + QString::number(ItemId);
        // The item itself does not count: a code changed only in case is still its own.
        const QString duplicate = codeChanged ? SameCodeCondition(QStringLiteral("tablecode"), typedCode)
                                                    + QStringLiteral(" and goodsid<>") + QString::number(ItemId)
                                              : QStringLiteral("goodsid<0");
        return [=, setList = set.join(u',')](db::MemTable &row) {
            return UpdateRecord(1, &row, table, setList, key, duplicate, key, ItemListFrom, QStringLiteral("goodsid"),
                                ItemListFields);
        };
    }

    QStringList fields;
    QStringList values;
    const auto add = [&](const QString &field, const QString &value) {
        fields << field;
        values << value;
    };
    // An empty text leaves its column out of both lists, so the insert names no value for it, not
    // even an empty string.
    const auto addText = [&](const QString &field, const QString &value) {
        if (!value.isEmpty())
            add(field, u'\'' + EscapeSqlText(value) + u'\'');
    };
    addText(QStringLiteral("name"), Edit1->text());
    addText(QStringLiteral("namecode"), Edit2->text());
    addText(QStringLiteral("goodsmodal"), Edit4->text());
    add(QStringLiteral("goodstypeid"), QString::number(typeId));
    addText(QStringLiteral("unit_name"), Box_Unit->text());
    add(QStringLiteral("price"), price);
    for (int i = 0; i < UserFields.size(); ++i)
        addText(QStringLiteral("suserdef%1").arg(i + 1), UserFields[i]->text());
    addText(QStringLiteral("remark"), Memo1->toPlainText());
    add(QStringLiteral("useflag"), QString::number(int(stopped)));
    add(QStringLiteral("startdate"), u'\'' + today + u'\'');
    add(QStringLiteral("updatetime"), u'\'' + stamp + u'\'');
    add(QStringLiteral("updateop"), u'\'' + op + u'\'');
    // The code goes last for a reason: when it is empty, the field list has one entry more than
    // the value list, and the gap is then at the end. The 1 passed for makeCode tells InsertRecord
    // that the code is still to be made. A field added after this point would shift the values.
    const bool makeCode = typedCode.isEmpty();
    fields << QStringLiteral("tablecode");
    if (!makeCode)
        values << u'\'' + code + u'\'';
    const QString duplicate = NewCodeCondition(QStringLiteral("goodsid"), typedCode);
    return [=, fieldList = fields.join(u','), valueList = values.join(u',')](db::MemTable &row) {
        return InsertRecord(1, &row, table, fieldList, valueList, duplicate, QStringLiteral("项目编号"),
                            QStringLiteral("goodsid"), makeCode ? 1 : 0, 1, ItemListFrom, ItemListFields);
    };
}

// Neither field has a box here: FillControls does not show them and Save does not write them.
QStringList TFrm_AA_GoodsEdit1::FieldsNotHandedBack() const
{
    return {QStringLiteral("picfile"), QStringLiteral("by_filename")};
}
