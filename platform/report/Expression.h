#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

// The expression language of report templates: literals ('text', 12, 1.5, True), data fields
// (ds."field", <ds."field">), the variables Page#, TotalPages#, Line#, Date, Time, arithmetic
// (+ - * / div mod), comparisons, and, or, not, and function calls. Texts between the memo's
// brackets are expressions; everything else in a memo is shown as written.
namespace report {

class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    // A data set field of the current row. Sets *found to false for an unknown data set or field.
    virtual QVariant field(const QString &dataSet, const QString &field, bool *found) const = 0;
    // A plain name: a variable such as Page# or Date, or a data set's field written without the
    // data set. Sets *found to false when there is none.
    virtual QVariant variable(const QString &name, bool *found) const = 0;
    // A function call by name (any letter case). Unknown functions give the empty value.
    virtual QVariant call(const QString &name, const QVariantList &args) const = 0;
};

// Evaluates one expression. On failure returns an invalid QVariant and sets *error to the reason.
QVariant EvaluateExpression(const QString &expression, const ExpressionScope &scope, QString *error);

struct ExpressionTokens;

// An expression read once: evaluating it again, over other rows, does not read its text anew.
// Copies share what was read.
class ParsedExpression
{
public:
    ParsedExpression() = default;  // the empty expression
    explicit ParsedExpression(const QString &expression);
    // As EvaluateExpression.
    QVariant evaluate(const ExpressionScope &scope, QString *error) const;

private:
    std::shared_ptr<const ExpressionTokens> m_tokens;
};

// Replaces every bracketed expression of text with its value written as text. `format` turns
// values into text. An expression that fails shows kErrorMarker and its reason goes to *errors.
inline const QString kErrorMarker = QStringLiteral("#错误");
QString ExpandText(const QString &text, const ExpressionScope &scope,
                   const std::function<QString(const QVariant &)> &format, QStringList *errors,
                   QChar open = QLatin1Char('['), QChar close = QLatin1Char(']'));

// A text split once into what it shows as written and the bracketed expressions between, for a text
// expanded again and again.
class ParsedText
{
public:
    ParsedText() = default;
    ParsedText(const QString &text, QChar open, QChar close);
    // As ExpandText.
    QString expand(const ExpressionScope &scope, const std::function<QString(const QVariant &)> &format,
                   QStringList *errors) const;

private:
    struct Part {
        QString text;                // as written, or the expression between the brackets
        ParsedExpression expression;
        bool isExpression = false;
    };
    QList<Part> m_parts;
};

// The position of the bracket closing the one at `open` in text, counting nested brackets and
// skipping quoted text; -1 when there is none. ExpandText takes its expressions by it.
int MatchingClose(const QString &text, int open, QChar openChar, QChar closeChar);

// Value conversions with the rules expressions use.
double ToNumber(const QVariant &value, bool *ok = nullptr);
QString ToText(const QVariant &value);

} // namespace report
