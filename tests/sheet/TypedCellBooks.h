#pragma once

#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// The books of one table of typed, formatted cells (fixtures/typed_cells.py): written at test time
// by openpyxl, xlsxwriter and xlwt in both date systems, and the copies LibreOffice saved once
// (fixtures/make_libreoffice_books.sh). Sheet "项目" holds payment items, sheet "付款单" slips in
// line layout. openpyxl and xlwt store no formula results: they leave the rows with formulas out.
struct TypedCellBook {
    QString path;
    bool formulas = false;  // the rows with formulas are there
};

inline QString TypedCellFixtures()
{
    return QStringLiteral(PAYLUMO_SHEET_FIXTURES);
}

// Writes the books into folder; failure says why not.
inline QList<TypedCellBook> WriteTypedCellBooks(const QString &folder, QString *failure)
{
    QFile script(QDir(TypedCellFixtures()).filePath(QStringLiteral("typed_cells.py")));
    if (!script.open(QIODevice::ReadOnly)) {
        *failure = script.errorString();
        return {};
    }
    const ToolRun run = RunPythonScript(QString::fromUtf8(script.readAll()), {folder});
    *failure = run.failure;
    QList<TypedCellBook> books;
    for (const char *system : {"1900", "1904"}) {
        const QString year = QLatin1String(system);
        books << TypedCellBook{QDir(folder).filePath(QStringLiteral("openpyxl-%1.xlsx").arg(year)), false}
              << TypedCellBook{QDir(folder).filePath(QStringLiteral("xlsxwriter-%1.xlsx").arg(year)), true}
              << TypedCellBook{QDir(folder).filePath(QStringLiteral("xlwt-%1.xls").arg(year)), false}
              << TypedCellBook{QDir(TypedCellFixtures()).filePath(QStringLiteral("libreoffice-%1.xls").arg(year)), true}
              << TypedCellBook{QDir(TypedCellFixtures()).filePath(QStringLiteral("libreoffice-%1.xlsx").arg(year)), true};
    }
    return books;
}
