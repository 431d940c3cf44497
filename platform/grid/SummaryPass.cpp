#include "platform/grid/SummaryPass.h"

#include "platform/db/MemTable.h"
#include "platform/sys/VariantValues.h"

#include <algorithm>

namespace grid {
namespace {

struct Accumulator {
    double sum = 0;
    double best = 0;
    int counted = 0;
};

// The number a stored value adds to a summary; false when it adds nothing. The stored types of
// numeric fields are read in place: the variant's own null flag and type, rather than the library
// calls (isNull, typeId, toDouble) that would otherwise run for every value of every row.
bool Summand(const QVariant &value, double &number)
{
    const QVariant::Private &stored = value.data_ptr();
    if (stored.is_null)
        return false;
    switch (stored.typeId()) {
    case QMetaType::Double:
        number = *static_cast<const double *>(value.constData());
        return true;
    case QMetaType::LongLong:
        number = double(*static_cast<const qlonglong *>(value.constData()));
        return true;
    case QMetaType::Int:
        number = *static_cast<const int *>(value.constData());
        return true;
    default:
        break;
    }
    if (value.isNull())
        return false;
    if (IsNumericValue(value)) {
        number = value.toDouble();
        return true;
    }
    bool ok = false;
    number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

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
    std::vector<Accumulator> totals(requests.size());
    if (!reading.empty()) {
        for (int i = 0; i < rowCount; ++i) {
            // One reference to the row's values serves every column.
            const QVariantList values = table->rowValues(rows ? (*rows)[size_t(i)] : i);
            for (size_t at : reading) {
                double x = 0;
                if (!Summand(values.at(requests[at].field), x))
                    continue;
                Accumulator &total = totals[at];
                if (total.counted == 0)
                    total.best = x;
                else if (requests[at].kind == SummaryKind::Maximum)
                    total.best = std::max(total.best, x);
                else if (requests[at].kind == SummaryKind::Minimum)
                    total.best = std::min(total.best, x);
                total.sum += x;
                ++total.counted;
            }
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
