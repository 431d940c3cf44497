#pragma once

#include "platform/report/Export.h"

#include <QString>

// Files of an export of printed slips: their names and their safe writing.

// text made fit for a file name: "/", "\", ":", the other characters file systems refuse and
// control characters become "_", and leading dots and spaces go, so a bill number never leaves the
// folder or hides the file.
QString SafeFileNamePart(const QString &text);

// folder + page + "_" + row + "_" + base name + extension; the base name is made safe, and when it
// comes out empty the time stamp "yyyyMMddhhmmss" of now stands in its place.
QString ExportFilePath(const QString &folder, int pageNo, int rowNumber, const QString &baseName,
                       report::ExportFormat format);

// Writes pages to path (pictures as one picture of all pages, 96 dots per inch), creating the
// folder with its parents when missing. The file appears under its name only when complete, so an
// existing file is replaced whole or kept. Empty text on success, else the reason naming path (a
// full disk said as such).
[[nodiscard]] QString WriteExportFile(const report::PreparedReport &pages, report::ExportFormat format,
                                      const QString &path);
