#pragma once

#include <QString>

// Writes the four template workbooks of the import (.xls, one sheet "Sheet1" each: the keys of the
// kind as column names and one example row) into folder, replacing older ones. Empty text on
// success, else the reason.
[[nodiscard]] QString WriteImportTemplates(const QString &folder);
