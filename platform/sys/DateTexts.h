#pragma once

#include <QString>

// The one text form of dates and times throughout the program, whatever the desktop's regional
// settings: stored in the data files, shown in grids, written to logs and exports (Qt format letters).
inline const QString DateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString TimeFormat = QStringLiteral("hh:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
