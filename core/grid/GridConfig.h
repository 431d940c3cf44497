#pragma once

#include "platform/db/MemTable.h"

#include <QSet>
#include <QString>

class QWidget;

// Grid and label layouts. The shipped defaults of every grid (and of the editor labels that share a
// grid's rows) are the rows of xt_gridcfg in the read-only grid file; an operator's own layout of a
// grid is a complete copy of those rows in aa_stafflvcfg of the main file under the operator's
// staffid. Every load returns its rows to the caller, so two windows loading at the same time never
// share a table. The loads run on workers; ApplyLabelConfig and OpenGridConfig on the GUI thread.

inline const QString GridCfgDefaultKindText = QStringLiteral("默认配置");
inline const QString GridCfgOwnKindText = QStringLiteral("自定义配置");

// The rows of one grid's layout and whose they are.
struct GridLayout {
    db::MemTable rows;
    // GridCfgOwnKindText when the rows are the operator's, else GridCfgDefaultKindText.
    QString kindText = GridCfgDefaultKindText;
};

// The default rows of a grid: mode 0 all rows (hidden first, then by m_colno), any other mode only
// the shown rows by m_colno. A grid without rows or an unreadable grid file gives an empty table.
db::MemTable LoadDefaultGridConfig(const QString &gridName, int mode);

// The operator's rows of a grid in the same modes, or the default rows when the operator has none
// (or they cannot be read; that failure is in the error log).
GridLayout LoadGridConfig(const QString &gridName, int mode);

// The label rows of a form (the rows of the grid it shares) and whether they are the operator's.
struct LabelLayout {
    db::MemTable rows;
    bool own = false;
    // Default captions (d_colcaption) of the rows the operator hid: a label that matches one of
    // them and no shown row is blanked.
    QSet<QString> hiddenCaptions;
};

// Every default row of the form name, shown or not (hidden first, then by m_colno).
LabelLayout LoadDefaultLabelConfig(const QString &formName);
// The shown rows of the operator's own layout of the form name by m_colno, or else the defaults.
LabelLayout LoadLabelConfig(const QString &formName);

// The caption configured for a label whose own caption is caption ("单位：" finds the first row whose
// d_colcaption is "单位" and gives its m_colcaption and "："). The empty text when no row matches.
QString LabelCaptionOf(const LabelLayout &layout, const QString &caption);

// Relabels the visible labels inside container (recursively) from layout, except LB_UpdateLog,
// LB_GoodsItem, LB_BillTitle, LB_RightMsg and every label whose name contains "LB_Fixed". Labels
// are matched on the caption they had before the first application, so applying again (after the
// layout changed) finds them still; a label whose row the operator hid (and no shown row carries)
// is blanked, a label without any row keeps its caption. The font size follows the new caption's
// length: up to 5 characters 9 points, 6 characters 7 points, more 6 points.
void ApplyLabelConfig(QWidget *container, const LabelLayout &layout);

// Replaces the operator's layout of gridName with rows (the dialog's copy), in one transaction.
// Values are bound, never pasted into the statement. The empty text on success, else "保存失败！"
// (nothing changed; a row without a width or an order is such a failure).
[[nodiscard]] QString SaveGridConfig(const db::MemTable &rows, const QString &gridName, int staffId);

// Opens the layout dialog of gridName after checking the right "0101903"; returns 1 when the layout
// was saved or restored (the caller then reloads and rebuilds its grid), else 0.
int OpenGridConfig(const QString &gridName);
