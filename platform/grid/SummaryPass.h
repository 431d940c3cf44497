#pragma once

#include "platform/grid/GridTypes.h"

#include <QVariant>
#include <vector>

namespace db {
class MemTable;
}

// The footer and group summaries of a grid, each column read where the table keeps it.
namespace grid {

struct SummaryRequest {
    int field = -1;  // table field; -1 when the table has no such field
    SummaryKind kind = SummaryKind::None;
};

// The result of each request, in request order: Count the number of rows; Sum the total of the
// values that read as numbers (0 when there are none); Average, Maximum and Minimum over those
// values (null when there are none); null for None and for a missing field. NULLs and texts that
// do not read as a number are left out. rows: the table rows to run over, or nullptr for all.
std::vector<QVariant> Summarize(const db::MemTable *table, const std::vector<SummaryRequest> &requests,
                                const std::vector<int> *rows);

} // namespace grid
