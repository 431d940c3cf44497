#pragma once

#include "basedata/import/ImportMapping.h"
#include "basedata/import/ImportSheetRows.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "tests/dataservices/DataTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <QTemporaryDir>

// A program folder with fresh data files, and workbooks written into a folder of the test's own.
class ImportTest : public DataFileTest
{
protected:
    ImportTest() { folder.setOperator(QStringLiteral("管理员"), true); }

    // A workbook of one sheet "Sheet1" holding rows as texts (a null text leaves the cell empty),
    // written by the program's own writer.
    QString writeBook(const QString &name, const QList<QStringList> &rows)
    {
        sheet::Sheet table;
        table.name = QStringLiteral("Sheet1");
        for (const QStringList &row : rows) {
            QList<sheet::Cell> cells;
            for (const QString &text : row) {
                sheet::Cell cell;
                if (!text.isNull())
                    cell.value = text;
                cells << cell;
            }
            table.rows << cells;
        }
        const QString file = m_books.filePath(name);
        const QString failure = name.endsWith(QLatin1String(".xls")) ? sheet::WriteXls(file, {table})
                                                                      : sheet::WriteXlsx(file, {table});
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return file;
    }

    // A workbook written by a Python script that gets the file's path as its argument.
    QString writeWithPython(const QString &name, const char *script)
    {
        const QString file = m_books.filePath(name);
        const ToolRun run = RunPythonScript(QString::fromUtf8(script), {file});
        EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        return file;
    }

    sheet::SheetCells readBook(const QString &file)
    {
        QStringList names;
        EXPECT_TRUE(sheet::ReadSheetNames(file, &names).isEmpty());
        sheet::SheetCells text;
        const QString failure = sheet::ReadSheet(file, names.value(0), &text);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return text;
    }

    // Imports the sheet with the automatic matching (plus extra keys set by hand) and returns the
    // result lines, failures marked with "✗ ".
    QStringList import(int kind, const sheet::SheetCells &sheet, const QList<std::pair<QString, int>> &extra = {})
    {
        ImportMapping mapping = AutoMatchedMapping(kind, SheetColumnNames(sheet));
        for (const auto &[key, column] : extra)
            mapping.columns[mapping.keys.indexOf(key)] = column;
        EXPECT_TRUE(RequiredKeysMapped(mapping));
        return importMapped(mapping, sheet);
    }

    // The same with mapping as it is, whether the import window would take it or not.
    QStringList importMapped(const ImportMapping &mapping, const sheet::SheetCells &sheet)
    {
        QStringList lines;
        int progress = 0;
        ImportSheetRows(
            mapping, sheet,
            [&](const ImportResultLine &line) { lines << (line.failed ? QStringLiteral("✗ ") : QString()) + line.text; },
            [&](int done) { progress = done; });
        EXPECT_EQ(progress, qMax(0, int(sheet.rows.size()) - 1));
        return lines;
    }

    QStringList column(const QString &sql)
    {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(sql);
        QStringList values;
        while (query.next()) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << query.value(c).toString();
            values << cells.join(QLatin1Char('|'));
        }
        return values;
    }

    QTemporaryDir m_books;
};
