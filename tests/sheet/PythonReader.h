#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Runs a Python script with the distribution's interpreter (where the Debian spreadsheet readers
// are installed) and parses what it prints as JSON. error receives the interpreter's complaint or the JSON error.
QJsonDocument RunPython(const QString &script, const QStringList &arguments, QString *error);
