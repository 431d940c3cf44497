/*
 * Finds faults in expressions by evaluating them and throwing the result away. CheckTemplateText
 * cuts the bracketed parts out of a text and hands each to CheckExpression, which runs the
 * evaluator over a CheckingScope. That scope answers names from the designer's sources without
 * reading a record, and remembers a function it does not know, as a call has no other way to
 * report one.
 */
#include "platform/report/designer/ExpressionCheck.h"

#include "platform/report/Expression.h"
#include "platform/report/ReportEngine.h"

namespace report {

// The list is a local static, so the returned reference stays valid while the program runs.
const QStringList &SystemVariables()
{
    static const QStringList names = {QStringLiteral("Page#"), QStringLiteral("TotalPages#"), QStringLiteral("Line#"),
                                      QStringLiteral("Date"), QStringLiteral("Time")};
    return names;
}

namespace {

// Answers every known name with a value that keeps arithmetic defined (1, never 0), so only a
// fault of the text itself fails.
class CheckingScope : public ExpressionScope
{
public:
    explicit CheckingScope(const DesignerSources &sources) : m_sources(sources) {}

    QVariant field(const QString &dataSet, const QString &field, bool *found) const override
    {
        // The first data set of that name decides; a known set without the field still leaves
        // found false.
        for (const DataSet &ds : m_sources.dataSets) {
            if (ds.name.compare(dataSet, Qt::CaseInsensitive) == 0) {
                *found = ds.fieldIndex(field) >= 0;
                return 1;
            }
        }
        *found = false;
        return QVariant();
    }

    QVariant variable(const QString &name, bool *found) const override
    {
        *found = IsReportVariable(name);
        // A bare name may also be a field of one of the data sets.
        for (const DataSet &ds : m_sources.dataSets)
            *found = *found || ds.fieldIndex(name) >= 0;
        return 1;
    }

    QVariant call(const QString &name, const QVariantList &) const override
    {
        // The engine's own functions, beside the registered ones.
        static const QStringList builtIn = {QStringLiteral("FormatFloat"), QStringLiteral("FormatDateTime"),
                                            QStringLiteral("Date"), QStringLiteral("Time")};
        if (builtIn.contains(name, Qt::CaseInsensitive))
            return 1;
        for (const RegisteredFunction &f : m_sources.functions) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return 1;
        }
        m_unknownFunction = name;
        return 1;
    }

    mutable QString m_unknownFunction;

private:
    const DesignerSources &m_sources;
};

} // namespace

QString CheckExpression(const QString &expression, const DesignerSources &sources)
{
    CheckingScope scope(sources);
    QString error;
    EvaluateExpression(expression, scope, &error);
    // The evaluator's own error goes first; an unknown function is told only when evaluation
    // succeeded.
    if (error.isEmpty() && !scope.m_unknownFunction.isEmpty())
        error = QStringLiteral("未知函数：%1").arg(scope.m_unknownFunction);
    return error;
}

QString CheckTemplateText(const QString &text, const DesignerSources &sources, QChar open, QChar close)
{
    qsizetype pos = 0;
    while ((pos = text.indexOf(open, pos)) >= 0) {
        // The expression ends where printing ends it: nested brackets and quoted text included.
        const qsizetype end = MatchingClose(text, int(pos), open, close);
        if (end < 0)
            return QStringLiteral("缺少“%1”").arg(close);
        // In "No [Page#]" pos is 3 and end is 9, so mid(4, 5) yields Page#. The first fault ends
        // the check.
        if (QString error = CheckExpression(text.mid(pos + 1, end - pos - 1), sources); !error.isEmpty())
            return QStringLiteral("[%1]：%2").arg(text.mid(pos + 1, end - pos - 1), error);
        pos = end + 1;
    }
    return QString();
}

} // namespace report
