#pragma once

#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ActivityIndicator;
class PopupEdit;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

// What the one-level and the two-level lookup frames share: the search box, the list of one page
// of a table's active rows, the loads on a worker, the keys, "清空数据", "新增" and "退出", and the
// two ways a choice leaves the frame (into a popup edit, or into a field of a host grid's current
// row). The frames add their columns, search columns and what a choice fills.
class LookupFrame : public QWidget
{
    Q_OBJECT
public:
    explicit LookupFrame(QWidget *parent = nullptr);

    // ---- components
    QWidget *Panel1;
    QLineEdit *Edit1;
    QPushButton *SpBtSearch;
    QPushButton *SpBtClear;
    grid::DataGrid *cxGrid1;
    ActivityIndicator *AID_PopData;
    QWidget *Panel2;
    QPushButton *SpBtAdd;
    QPushButton *SpBtClose;
    db::MemTable FDM_Pop;

    // ---- set by the set-up functions
    int LookupMode = 0;  // 0 popup, 1 grid
    QString LookupTable;
    QString LookupKeyField;
    QString LookupFields;
    QString LookupCondition;       // " 1=1" or the search condition; the search text is bound as ?1
    QString LookupSearchPattern;   // the bound LIKE pattern of the current search
    QString LookupExtraCondition;  // the caller's condition, added to every load
    QString LookupGridField;
    QString SelectedText;
    int SelectedId = 0;

    QPointer<PopupEdit> PopupBox;
    QPointer<QWidget> HostPanel;
    db::MemTable *HostDataset = nullptr;
    QPointer<grid::DataGrid> HostGrid;

    // Enter in the search box or the list, double-click on a row: the current row becomes the choice.
    void LookupSelect();
    // "清空数据": empties the target, then leaves as "退出".
    void ClearChoice();
    // "退出": back to the host without choosing.
    void CloseLookup();
    // True while a load of the list has not been handed over.
    bool isLoading() const { return m_loads.isRunning(); }
    // Grid mode, after the set-up: the host panel drops down under the cell's editor, and what the
    // operator typed into the cell searches the list (and proposes the name of "新增").
    void ShowUnderCell(QLineEdit *cellEditor);

protected:
    // Resets the frame for a new drop-down (search text, list, targets) and keeps what the caller gave.
    void BeginSetup(int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid, const QString &gridField,
                    QWidget *hostPanel, PopupEdit *popupEdit, const QString &table, const QString &keyField,
                    const QString &fields, const QString &condition);
    // Lists the first page of the active rows that meet the current conditions.
    void StartLoad();

    // The columns the search looks in (without the alias).
    virtual QStringList SearchColumns() const = 0;
    // Writes the current row (or the typed text of an empty list) to the target.
    virtual void ChooseCurrent() = 0;
    // Empties what a choice would have filled.
    virtual void ClearTarget() = 0;
    // The editor class, right code and refusal module word of "新增" for the listed table; an empty
    // class when the table has none.
    struct AddEditor {
        QString className;
        QString rightCode;
        QString moduleWord;
    };
    virtual AddEditor AddEditorOf(const QString &table) const = 0;
    // Extra properties handed to the editor of "新增" before it shows.
    virtual void PrepareAddEditor(QWidget * /*editor*/) const {}
    // Whether "新增" may show for the current list.
    bool AddAllowed() const;

    // Grid mode: appends to the host dataset when it is empty, else edits its current row, sets the
    // values and posts; the open cell editor gets the grid field's value so closing it keeps it.
    void WriteHostRow(const QList<QPair<QString, QVariant>> &values);
    // Popup mode: the box shows text and carries id, the panel closes.
    void FinishPopupChoice(const QString &text, int id);
    // Grid mode: focus to the host grid, the next column's editor open, or the next row.
    void MoveToNextColumn();
    // The typed text counts as the choice of an empty list (the setting autosave_billboxdata).
    static bool KeepTypedText();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Search();
    void AddEntry();
    void MoveCurrentRow(int step);
    // Grid mode: the editor of the grid field's cell in the host's current row, opened again.
    QLineEdit *ReopenHostCell();
    // After the last load: the list painted and fitted, its first row current, a waiting Enter
    // served.
    void SettleList();
    // Each column as wide as what it shows, the spare width of the panel shared among them.
    void FitColumns();

    JobSequence m_loads;
    bool m_selectWhenLoaded = false;
};
