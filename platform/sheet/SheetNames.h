#pragma once

#include <QString>
#include <QStringList>

namespace sheet {

// Excel's rules for sheet names: at most 31 characters, none of []:*?/\, not empty, and unique
// without regard to case. Each name is made valid, then "(2)", "(3)"... tells equal names apart.
QStringList ValidSheetNames(const QStringList &wanted);

} // namespace sheet
