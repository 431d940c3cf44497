#pragma once

#include "platform/report/ReportTemplate.h"

// Objects copied between designer windows (of this process or another) through the system
// clipboard, written as a small template so every attribute travels.
namespace report {

void CopyObjectsToClipboard(const QList<ReportObject> &objects);
// The objects on the clipboard; empty when it holds none (or something that is not a template).
QList<ReportObject> ObjectsFromClipboard();

} // namespace report
