#pragma once

#include <QObject>
#include <QString>

class ActivityIndicator;
class PopupEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The category tree that drops down from an editor's category box. A double click or Enter takes
// a node (the root "全部" clears the box) and moves on to the next box; "清空数据" clears the box.
// The box's tag holds the chosen key, 0 for none.
class CategoryPopup : public QObject
{
    Q_OBJECT
public:
    struct Source {
        QString typeTable;     // "aa_goodstype"
        QString typeKeyField;  // "goodstypeid"
        QString siteCode;      // where a failed load is logged
    };

    CategoryPopup(PopupEdit *box, ActivityIndicator *indicator, Source source, QWidget *dialog);

    QWidget *PL_TreeView;
    QTreeWidget *TreeView1;
    QPushButton *SpBtClear;  // "清空数据"
    QPushButton *SpBtClose;  // "退出"

    // Where the focus goes once a node was taken.
    QWidget *nextBox = nullptr;

    // Loads the tree beside the dialog's own work: only the indicator turns.
    void Load();
    void Set(int id, const QString &name);
    void Choose(const QTreeWidgetItem *node);

private:
    PopupEdit *m_box;
    ActivityIndicator *m_indicator;
    Source m_source;
    QWidget *m_dialog;
};
