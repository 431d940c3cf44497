#pragma once

#include "platform/grid/GridTypes.h"

#include <QList>

// The four fixed, read-only columns of the operation log (xt_log) as both log windows show them:
// "操作员", "操作时间", "单据编号", "事件".
QList<grid::GridColumn> LogColumns();
