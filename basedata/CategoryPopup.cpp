/*
 * Builds a drop-down panel with a category tree and attaches it to an editor's box. Load fills the
 * tree from the category table; a chosen node or the clear button then goes through Set, the one
 * place that writes the box's key and text. The dialog owns both this object and the panel, so
 * they live as long as it does.
 */
#include "basedata/CategoryPopup.h"

#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/lookup/FillTypeTree.h"
#include "platform/db/MemTable.h"
#include "platform/ui/PopupEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CategoryPopup::CategoryPopup(PopupEdit *box, ActivityIndicator *indicator, Source source, QWidget *dialog)
    : QObject(dialog), m_box(box), m_indicator(indicator), m_source(std::move(source)), m_dialog(dialog)
{
    // Qt::Popup makes the panel a window of its own that closes on a click outside, though the
    // dialog stays its parent.
    PL_TreeView = new QWidget(dialog, Qt::Popup);
    TreeView1 = new QTreeWidget(PL_TreeView);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("双击或回车选择类别......"));
    SpBtClear = new QPushButton(QStringLiteral("清空数据"), PL_TreeView);
    SpBtClear->setToolTip(QStringLiteral("清空已选数据"));
    SpBtClose = new QPushButton(QStringLiteral("退出"), PL_TreeView);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpBtClear);
    buttons->addWidget(SpBtClose);
    auto *panel = new QVBoxLayout(PL_TreeView);
    panel->addWidget(TreeView1);
    panel->addLayout(buttons);
    PL_TreeView->resize(260, 300);
    box->setPopupPanel(PL_TreeView);

    // Activation is a double click or Enter on the node.
    connect(TreeView1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *node) { Choose(node); });
    connect(SpBtClear, &QPushButton::clicked, this, [this] {
        Set(0, QString());
        m_box->closePopup();
    });
    // Closing this way leaves the key and text of the box untouched.
    connect(SpBtClose, &QPushButton::clicked, box, &PopupEdit::closePopup);
}

void CategoryPopup::Load()
{
    JobOptions options;
    options.siteCode = m_source.siteCode;
    options.indicator = m_indicator;
    const QString table = m_source.typeTable;
    // The loading function has its own copy of the table name and hands back the rows; only the
    // second function touches the tree.
    RunJob(m_dialog, options,
           [table] {
               db::MemTable rows;
               LoadTableData(rows, 0, table, QStringLiteral("*"), QStringLiteral("tablecode asc"), 1, QString());
               return rows;
           },
           [this](const db::MemTable &rows) { FillTypeTree(rows, 1, TreeView1, m_source.typeKeyField); });
}

// Key and text change together: an id of 0 or below stores 0 and blanks the text whatever name
// says, so the box never shows a name without a key.
void CategoryPopup::Set(int id, const QString &name)
{
    m_box->setTag(id > 0 ? id : 0);
    m_box->setText(id > 0 ? name : QString());
}

void CategoryPopup::Choose(const QTreeWidgetItem *node)
{
    if (!node)
        return;
    const TypeNodeData data = TypeNodeOf(node);
    Set(data.id, data.name);
    m_box->closePopup();
    if (nextBox)
        nextBox->setFocus();
}
