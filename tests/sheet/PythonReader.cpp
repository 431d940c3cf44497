/*
 * Runs a script and parses its output. A failed run returns before parsing, so its message is not
 * replaced by a JSON error. error is left untouched on success, so callers pass in an empty
 * string.
 */
#include "PythonReader.h"

#include "tests/support/ExternalTool.h"

QJsonDocument RunPython(const QString &script, const QStringList &arguments, QString *error)
{
    const ToolRun run = RunPythonScript(script, arguments);
    if (!run.failure.isEmpty()) {
        *error = run.failure;
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(run.output, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        *error = parseError.errorString();
    return doc;
}
