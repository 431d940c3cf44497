/*
 * Shows each settings row as a line with an editor that fits it, and writes changes straight back
 * to the table. The kind of a row is decided in one order throughout: the switch remark first,
 * then the key of a number setting, then plain text. CreateEditor uses this order to choose the
 * widget and FDM_Master1BeforePost uses it to correct the posted value, so the two must be changed
 * together. Editors refer to rows by index, which ties them to the table as it was at the last
 * ShowRows.
 */
#include "admin/Clt_SysCfgSwitches.h"

#include "platform/db/MemTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString KeyField = QStringLiteral("cfgkey");
const QString ValueField = QStringLiteral("cfgvalues");

// A whole-number setting: its range and the value a text that is no number stands for.
struct NumberRange {
    int minimum;
    int maximum;
    int fallback;
};

// Recognises a number setting by its key. For any other key the range is left unset, so a caller
// must look at the result before using it.
bool NumberRangeOf(const QString &key, NumberRange &range)
{
    if (key == QLatin1String("pagesize")) {
        range = {1, 9999, 30};
        return true;
    }
    if (key == QLatin1String("point_qty") || key == QLatin1String("point_price") || key == QLatin1String("point_amt")) {
        range = {0, 4, 2};
        return true;
    }
    return false;
}

// Surrounding blanks are ignored and a number out of range moves to the nearest limit. For the
// page size, "0" gives 1, "20000" gives 9999, and "abc", an empty text or a number too large for
// an int gives 30.
int NumberIn(const QString &text, const NumberRange &range)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? qBound(range.minimum, number, range.maximum) : range.fallback;
}

QLabel *HeaderLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

QString SwitchRemark()
{
    return QStringLiteral("1---是   0---否");
}

// Text that isn't a whole number, an empty value included, counts as off, while " 2 " counts as on
// because blanks are trimmed first.
bool SwitchIsOn(const QString &value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok && number != 0;
}

// Corrects the pending value of the current row. The switch comparison is exact, without trimming.
// A number setting is rewritten in plain form, so " 7 " for a count of decimals is stored as "4",
// its upper limit.
void FDM_Master1BeforePost(db::MemTable &table)
{
    const QString value = table.fieldValue(ValueField).toString();
    NumberRange range;
    if (table.fieldValue(QStringLiteral("remark")).toString() == SwitchRemark())
        table.setFieldValue(ValueField, value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    else if (NumberRangeOf(table.fieldValue(KeyField).toString(), range))
        table.setFieldValue(ValueField, QString::number(NumberIn(value, range)));
}

SysCfgSwitchPanel::SysCfgSwitchPanel(db::MemTable &table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    ShowRows();
}

// Rebuilds all lines from scratch. The editor list is emptied first because the scroll area
// deletes its previous widget, and the old editors with it, when the new one is set.
void SysCfgSwitchPanel::ShowRows()
{
    m_editors.clear();
    // Created without a parent: the scroll area takes ownership in setWidget, which is called only
    // after the layout is filled.
    m_lines = new QWidget;
    auto *grid = new QGridLayout(m_lines);
    grid->setColumnMinimumWidth(0, 35);
    grid->setColumnMinimumWidth(1, 300);
    grid->setColumnMinimumWidth(2, 200);
    grid->setColumnStretch(3, 1);
    const QStringList captions = {QStringLiteral("序号"), QStringLiteral("功能名称"), QStringLiteral("值"),
                                  QStringLiteral("说明")};
    for (int column = 0; column < captions.size(); ++column)
        grid->addWidget(HeaderLabel(captions.at(column), m_lines), 0, column);
    for (int row = 0; row < m_table.rowCount(); ++row) {
        const int line = row + 1;
        auto *number = new QLabel(QString::number(line), m_lines);
        number->setAlignment(Qt::AlignCenter);
        auto *remark = new QLabel(m_table.value(row, QStringLiteral("remark")).toString(), m_lines);
        remark->setWordWrap(true);
        QWidget *editor = CreateEditor(row);
        m_editors << editor;
        grid->addWidget(number, line, 0);
        grid->addWidget(new QLabel(m_table.value(row, QStringLiteral("name")).toString(), m_lines), line, 1);
        grid->addWidget(editor, line, 2);
        grid->addWidget(remark, line, 3);
    }
    grid->setRowStretch(m_table.rowCount() + 1, 1);
    m_scroll->setWidget(m_lines);
    if (!m_editors.isEmpty())
        m_editors.constFirst()->setFocus();
}

QWidget *SysCfgSwitchPanel::CreateEditor(int row)
{
    const QString key = m_table.value(row, KeyField).toString();
    const QString value = m_table.value(row, ValueField).toString();
    QWidget *editor = nullptr;
    NumberRange range;
    if (m_table.value(row, QStringLiteral("remark")).toString() == SwitchRemark()) {
        auto *box = new QCheckBox(m_lines);
        // The starting value is set before the signal is connected, here and for the spin box
        // below. Building the editors therefore posts nothing, and a window that was only opened
        // has no changed settings.
        box->setChecked(SwitchIsOn(value));
        connect(box, &QCheckBox::toggled, this,
                [this, row](bool on) { PostValue(row, on ? QStringLiteral("1") : QStringLiteral("0")); });
        editor = box;
    } else if (NumberRangeOf(key, range)) {
        auto *spin = new QSpinBox(m_lines);
        spin->setRange(range.minimum, range.maximum);
        spin->setValue(NumberIn(value, range));
        connect(spin, &QSpinBox::valueChanged, this, [this, row](int number) { PostValue(row, QString::number(number)); });
        editor = spin;
    } else {
        auto *line = new QLineEdit(value, m_lines);
        // This signal comes only from the user's editing, not from text set by the program.
        connect(line, &QLineEdit::textEdited, this, [this, row](const QString &text) { PostValue(row, text); });
        editor = line;
    }
    // The settings key becomes the object name, which is how editorOf finds the widget again.
    editor->setObjectName(key);
    return editor;
}

void SysCfgSwitchPanel::PostValue(int row, const QString &value)
{
    // A row index past the end of the table is ignored. An unchanged value isn't posted either, so
    // setting what is already stored leaves no change behind.
    if (row >= m_table.rowCount() || m_table.value(row, ValueField).toString() == value)
        return;
    // The field is written and posted on the current row, so that row has to be selected first.
    m_table.setCurrentRow(row);
    m_table.setFieldValue(ValueField, value);
    m_table.post();
}

// Reading the text makes a spin box emit valueChanged if its number differs, and that posts it.
// Check boxes and text lines need nothing here because they post on each change.
void SysCfgSwitchPanel::TakeTypedValues()
{
    for (QWidget *editor : std::as_const(m_editors)) {
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->interpretText();
    }
}

QWidget *SysCfgSwitchPanel::editorOf(const QString &cfgkey) const
{
    for (QWidget *editor : m_editors) {
        if (editor->objectName() == cfgkey)
            return editor;
    }
    return nullptr;
}
