#pragma once

#include "platform/sheet/Workbook.h"

// A grid-like sheet with every kind of cell the exports meet: a bold caption row, Chinese text,
// texts holding separators and quotes, amounts with a picture format, integers, dates, times,
// booleans and empty cells, plus column widths and a merged title.
sheet::Sheet SampleSheet();
