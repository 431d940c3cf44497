#pragma once

#include "platform/report/PreparedReport.h"

#include <QList>

class QPagedPaintDevice;

namespace report {

// Full-page layout of one prepared page: paper of the page's own size, no margins, origin at the
// paper's top-left corner, so an object at 20 mm lands at 20 mm on the sheet.
void ApplyPaperOfPage(QPagedPaintDevice &device, const PreparedPage &page);

// Draws the pages of report named by pageIndexes (0-based, in that order, repeats allowed) on
// device, one sheet each. False when the device refused to start painting.
bool PaintPages(QPagedPaintDevice &device, const PreparedReport &report, const QList<int> &pageIndexes);

} // namespace report
