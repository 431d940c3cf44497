/*
 * Looks a column up by name, and the first match wins when names repeat.
 */
#include "platform/report/DataSet.h"

namespace report {

int DataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace report
