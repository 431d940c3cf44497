#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace db {
class MemTable;
}

// The tab "功能设置" of the system settings: one line per settings row (xt_accountset, typeflag 0)
// with its name, an editor of the setting's kind and its explanation. A switch (the remark
// "1---是   0---否") is a check box, the page size and the decimals are spin boxes within their
// range, every other setting a line of text. Each change is posted to the table at once, so the
// save sends exactly what the editors show.
class SysCfgSwitchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SysCfgSwitchPanel(db::MemTable &table, QWidget *parent = nullptr);

    // Builds the lines of the table's rows (after a load).
    void ShowRows();
    // A spin box whose text is still being typed takes it now.
    void TakeTypedValues();
    // The editor of a setting, or nullptr.
    QWidget *editorOf(const QString &cfgkey) const;

private:
    QWidget *CreateEditor(int row);
    void PostValue(int row, const QString &value);

    db::MemTable &m_table;
    QScrollArea *m_scroll;
    QWidget *m_lines = nullptr;
    QList<QWidget *> m_editors;
};

// The remark that marks a settings row as a 0/1 switch.
QString SwitchRemark();

// The rule applied to every posted settings row: a switch stores "1" when it was set to "1" and
// "0" for anything else ("否", "no", "2", empty); the page size is a whole number of at least 1 and
// the decimals a whole number from 0 to 4 (a value that is no number takes its default). Other
// settings keep their text as typed.
void FDM_Master1BeforePost(db::MemTable &table);

// Whether a switch's stored value turns it on: a whole number other than 0, as the settings are
// read at start-up.
bool SwitchIsOn(const QString &value);
