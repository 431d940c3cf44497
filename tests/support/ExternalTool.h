#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Outside programs the tests check written files with (file, pdfinfo, pdftotext, Python readers).
struct ToolRun {
    QByteArray output; // what the program wrote to standard output
    QString failure;   // empty when it ran and ended with exit code 0, else why not and its complaint
};

// Runs program with arguments, feeds input to its standard input and waits up to timeoutMs.
ToolRun RunExternalTool(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                        int timeoutMs = 120000);

// The standard output of a program that is expected to succeed; a failure is recorded as a test
// failure naming the program and its complaint, and gives an empty text.
QString ExternalToolText(const QString &program, const QStringList &arguments);

// Debian's interpreter, which carries the packaged readers (openpyxl, xlrd); a python3 found
// earlier on PATH may lack them. Plain "python3" where Debian's is missing.
QString PythonInterpreter();

// Runs a Python script (given on standard input) with arguments under PythonInterpreter().
ToolRun RunPythonScript(const QString &script, const QStringList &arguments, int timeoutMs = 240000);
