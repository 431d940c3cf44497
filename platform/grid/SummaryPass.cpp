#include "platform/grid/SummaryPass.h"

#include "platform/db/MemTable.h"

#include <algorithm>

namespace grid {
namespace {

struct Accumulator {
    double sum = 0;
    double best = 0;
    int counted = 0;
};

} // namespace

std::vector<QVariant> Summarize(const db::MemTable *table, const std::vector<SummaryRequest> &requests,
                                const std::vector<int> *rows)
{
    const int rowCount = rows ? int(rows->size()) : (table ? table->rowCount() : 0);
    const int fieldCount = table ? table->fieldCount() : 0;
    // Only requests that read values take part in the pass.
    std::vector<size_t> reading;
    for (size_t i = 0; i < requests.size(); ++i) {
        const SummaryRequest &request = requests[i];
        if (request.kind != SummaryKind::None && request.kind != SummaryKind::Count && request.field >= 0
            && request.field < fieldCount)
            reading.push_back(i);
    }
    // Column by column: each field's numbers sit together in the table, and every total still adds
    // its values in row order.
    std::vector<Accumulator> totals(requests.size());
    std::vector<double> numbers;
    for (size_t at : reading) {
        numbers.clear();
        table->collectNumbers(requests[at].field, rows, numbers);
        Accumulator &total = totals[at];
        const SummaryKind kind = requests[at].kind;
        total.counted = int(numbers.size());
        // A footer of a large list sums every row on each load: the loops stay free of the kinds'
        // branches.
        for (double x : numbers)
            total.sum += x;
        if (!numbers.empty() && (kind == SummaryKind::Maximum || kind == SummaryKind::Minimum)) {
            total.best = kind == SummaryKind::Maximum ? *std::max_element(numbers.begin(), numbers.end())
                                                      : *std::min_element(numbers.begin(), numbers.end());
        }
    }

    std::vector<QVariant> results(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const Accumulator &total = totals[i];
        switch (requests[i].kind) {
        case SummaryKind::Count:
            results[i] = rowCount;
            break;
        case SummaryKind::None:
            break;
        default:
            if (requests[i].field < 0 || requests[i].field >= fieldCount)
                break;
            if (requests[i].kind == SummaryKind::Sum)
                results[i] = total.sum;
            else if (total.counted > 0)
                results[i] = requests[i].kind == SummaryKind::Average ? total.sum / total.counted : total.best;
            break;
        }
    }
    return results;
}

} // namespace grid
