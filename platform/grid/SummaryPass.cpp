/*
 * Computes grid summaries in two steps: totals are gathered from the table per request, then each
 * total is turned into the value its kind asks for. Both steps share one index, so totals and
 * results line up with the requests.
 */
#include "platform/grid/SummaryPass.h"

#include "platform/db/MemTable.h"

namespace grid {

std::vector<QVariant> Summarize(const db::MemTable *table, const std::vector<SummaryRequest> &requests,
                                const std::vector<int> *rows)
{
    const int rowCount = rows ? int(rows->size()) : (table ? table->rowCount() : 0);
    // A null table gives zero fields, so the range checks below also keep the pointer from being
    // dereferenced.
    const int fieldCount = table ? table->fieldCount() : 0;
    // Only requests that read values take part in the pass: column by column, each field's numbers
    // sit together in the table, and every total still adds its values in row order.
    std::vector<db::NumberTotals> totals(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const SummaryRequest &request = requests[i];
        if (request.kind != SummaryKind::None && request.kind != SummaryKind::Count && request.field >= 0
            && request.field < fieldCount)
            totals[i] = table->totalNumbers(request.field, rows,
                                            request.kind == SummaryKind::Maximum || request.kind == SummaryKind::Minimum);
    }

    std::vector<QVariant> results(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const db::NumberTotals &total = totals[i];
        switch (requests[i].kind) {
        case SummaryKind::Count:
            results[i] = rowCount;
            break;
        case SummaryKind::None:
            break;
        default:
            // A missing field leaves the result null, even for Sum.
            if (requests[i].field < 0 || requests[i].field >= fieldCount)
                break;
            // Sum needs no count check, while the others do: totals of 6 over 2 numbers average 3,
            // and a count of 0 leaves null.
            if (requests[i].kind == SummaryKind::Sum)
                results[i] = total.sum;
            else if (total.count > 0)
                results[i] = requests[i].kind == SummaryKind::Average ? total.sum / total.count
                           : requests[i].kind == SummaryKind::Maximum ? total.greatest
                                                                      : total.least;
            break;
        }
    }
    return results;
}

} // namespace grid
