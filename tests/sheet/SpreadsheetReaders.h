#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Reads a written workbook back through an independent reader (openpyxl for XLSX, xlrd for XLS)
// into one shape: {"sheets": [{"name", "rows", "cells": [{r, c, t, v, f, bold, font, size, align}],
// "widths": {"0": w}, "heights": {"0": points, rows of a height of their own only},
// "merges": [[r1, c1, r2, c2]]}]}. Types t: "text", "number", "date", "bool";
// dates as ISO text ("08:30:00" for a time of day), formats as the reader reports them.
// summaryOnly leaves out the cells except the first and last row of each sheet.
QJsonObject ReadXlsx(const QString &path, QString *error);
QJsonObject ReadXls(const QString &path, QString *error, bool summaryOnly = false);

// The cell at (r, c) of a sheet read back, or an empty object.
QJsonObject CellAt(const QJsonObject &sheet, int r, int c);
