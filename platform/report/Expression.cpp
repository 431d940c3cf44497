#include "platform/report/Expression.h"

namespace report {
QVariant EvaluateExpression(const QString &, const ExpressionScope &, QString *error)
{
    if (error)
        *error = QStringLiteral("not yet");
    return QVariant();
}
QString ExpandText(const QString &text, const ExpressionScope &, const std::function<QString(const QVariant &)> &,
                   QStringList *, QChar, QChar)
{
    return text;
}
bool TextUsesVariable(const QString &text, const QString &variable) { return text.contains(variable, Qt::CaseInsensitive); }
double ToNumber(const QVariant &value, bool *ok) { return value.toDouble(ok); }
QString ToText(const QVariant &value) { return value.toString(); }
} // namespace report
