/*
 * Reads report expressions into tokens and evaluates them against an ExpressionScope, which
 * supplies fields, variables and functions. Text goes from Lexer through ReadTokens into a
 * ParsedExpression, whose evaluate runs a Parser that computes values as it descends, with no tree
 * in between; a bare field skips the parser. ParsedText cuts a text into plain and bracketed
 * parts, and expand joins their values. Inside, failures travel as EvalError, which evaluate turns
 * into an error text and an invalid value. Tokens are read once and not changed afterwards, so one
 * parsed object can be evaluated repeatedly.
 */
#include "platform/report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

namespace {

// Carries a failure to the place that deals with it: Lexer::tokens turns it into an Error token,
// ParsedExpression::evaluate into the caller's error text.
struct EvalError {
    QString message;
};

enum class Tok { End, Number, String, Name, FieldRef, Op, Error };

// For strings and quoted names, text holds the contents without the quotes, so quoted is all that
// tells a field named "and" from the operator.
struct Token {
    Tok kind = Tok::End;
    QString text;     // name, operator, string contents, reference, or for Error the reason
    double number = 0;
    // Set for digits without a point or an exponent: 12 has it, 12.0 and 1e3 do not.
    bool integer = false;
    bool quoted = false; // a "double-quoted" name, as fields are written after their data set
};

bool IsNameStart(QChar c)
{
    // isLetter covers all of Unicode, so a name in Chinese characters needs no quotes.
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool IsNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    // Logical values count as numbers, so True compares equal to 1.
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QVariant NumberValue(double d)
{
    // Whole results become 64-bit integers, so 2.5 * 2 is 5 and a large total prints its digits
    // instead of an exponent. The bound lies just under 2^53 (about 9.007e15), below which a
    // double holds every whole number exactly; infinities and NaN stay doubles.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QVariant(qint64(d));
    return QVariant(d);
}

QString UnknownField(const QString &dataSet, const QString &field)
{
    return QStringLiteral("未知的字段 %1.\"%2\"").arg(dataSet, field);
}

// Real expressions nest a handful of parentheses and calls; the limit keeps a hostile template from
// exhausting the stack of the recursive parser.
constexpr int kMaxNesting = 64;

// The words of the language, which a data set name written with spaces never contains.
bool IsKeyword(const QString &word)
{
    static const QStringList words = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("xor"), QStringLiteral("not"),
                                      QStringLiteral("div"), QStringLiteral("mod")};
    return words.contains(word, Qt::CaseInsensitive);
}

// div and mod on whole numbers. Beyond 64 bits the operands are no longer exact integers: the
// quotient is cut towards zero and the remainder taken in floating point, as the numbers allow.
QVariant IntegerDivision(double l, double r, bool isDiv)
{
    if (!std::isfinite(l) || !std::isfinite(r))
        throw EvalError{QStringLiteral("整数运算的操作数不是有限的数")};
    // The operands are cut before the zero test, so 7 div 0.5 is a division by zero, not 14.
    const double a = std::trunc(l), b = std::trunc(r);
    if (b == 0)
        throw EvalError{QStringLiteral("除数为零")};
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 itself does not fit a qint64, while -2^63 does.
    // Converting a double outside the range would be undefined.
    if (a >= -kLimit && a < kLimit && b >= -kLimit && b < kLimit) {
        const qint64 li = qint64(a), ri = qint64(b);
        // The % operator is as undefined as / for -2^63 and -1, so the remainder, zero for every
        // li, is given without using it.
        if (ri == -1) // the one quotient that leaves 64 bits: -2^63 div -1
            return isDiv ? (li == std::numeric_limits<qint64>::min() ? QVariant(kLimit) : QVariant(-li)) : QVariant(qint64(0));
        // Both cut towards zero, so the remainder takes the sign of the left operand: -7 div 2 is
        // -3 and -7 mod 2 is -1.
        return QVariant(isDiv ? li / ri : li % ri);
    }
    // fmod is exact even here: 1e19 mod 3 is 1.
    return QVariant(isDiv ? std::trunc(a / b) : std::fmod(a, b));
}

// Reads an expression into its tokens, up to its end or to the first text that is no token, which
// becomes an Error token: the parser meets that error only when it gets there, after evaluating
// what stands before it.
class Lexer
{
public:
    explicit Lexer(const QString &source) : m_src(source) {}

    // The list is never empty and ends with End or Error. The parser relies on that: it has no
    // bounds check of its own and stops at these two kinds.
    std::vector<Token> tokens()
    {
        std::vector<Token> out;
        for (;;) {
            try {
                out.push_back(next());
            } catch (const EvalError &e) {
                out.push_back({Tok::Error, e.message, 0, false});
                break;
            }
            if (out.back().kind == Tok::End)
                break;
        }
        return out;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_src.size() && m_src.at(m_pos).isSpace())
            ++m_pos;
    }

    // Data set names may hold spaces ("SQL Mestre"."field"): words separated by single spaces and
    // followed by a dot and a quoted field, none of them a word of the language. Returns the end of
    // such a name starting at `from`, or -1.
    int spacedDataSetEnd(int from) const
    {
        // For SQL Mestre."field" read from 0, the first word ends at 3, a space and a letter
        // follow, the second word ends at 10, and the dot with its quote confirms the name, so 10
        // is returned. In a and b."f" the word "and" stops the search with -1, and a is read as a
        // name of its own.
        int i = from, words = 0;
        for (;;) {
            const int start = i;
            while (i < m_src.size() && IsNameChar(m_src.at(i)))
                ++i;
            if (i == start || IsKeyword(m_src.mid(start, i - start)))
                return -1;
            ++words;
            if (i + 1 < m_src.size() && m_src.at(i) == QLatin1Char(' ') && IsNameStart(m_src.at(i + 1))) {
                ++i;
                continue;
            }
            break;
        }
        int j = i;
        while (j < m_src.size() && m_src.at(j) == QLatin1Char(' '))
            ++j;
        // A single word is refused as well, because the ordinary name reading handles it. Spaces
        // before the dot are allowed but do not belong to the returned name.
        if (words < 2 || j + 1 >= m_src.size() || m_src.at(j) != QLatin1Char('.') || m_src.at(j + 1) != QLatin1Char('"'))
            return -1;
        return i;
    }

    // A <...> reference: a name, optionally with dots and "quoted" parts, closed by '>'.
    bool tryReference(Token &token)
    {
        // Works on its own index and moves m_pos only on success, so after a false the caller can
        // still read the same '<' as an operator.
        int i = m_pos + 1;
        while (i < m_src.size() && m_src.at(i) == QLatin1Char(' '))
            ++i;
        const int spaced = i < m_src.size() && IsNameStart(m_src.at(i)) ? spacedDataSetEnd(i) : -1;
        if (spaced > 0) {
            i = spaced;
            while (m_src.at(i) == QLatin1Char(' '))
                ++i; // spacedDataSetEnd saw the dot that follows
        } else if (i >= m_src.size() || !(IsNameStart(m_src.at(i)) || m_src.at(i) == QLatin1Char('"'))) {
            return false;
        }
        while (i < m_src.size()) {
            const QChar c = m_src.at(i);
            // Everything up to the next double quote is skipped whole, so a quoted field may
            // contain spaces or '>'.
            if (c == QLatin1Char('"')) {
                const qsizetype end = m_src.indexOf(QLatin1Char('"'), i + 1);
                if (end < 0)
                    return false;
                i = int(end) + 1;
            } else if (IsNameChar(c) || c == QLatin1Char('.')) {
                ++i;
            } else {
                break;
            }
        }
        int j = i;
        while (j < m_src.size() && m_src.at(j) == QLatin1Char(' '))
            ++j;
        // The closing '>' must come right after the name and any spaces. In x < y and z > 1 the
        // name y is followed by "and", so the '<' there is a comparison.
        if (j >= m_src.size() || m_src.at(j) != QLatin1Char('>'))
            return false;
        token = {Tok::FieldRef, m_src.mid(m_pos + 1, i - m_pos - 1).trimmed(), 0, false};
        m_pos = j + 1;
        return true;
    }

    Token next()
    {
        skipSpace();
        if (m_pos >= m_src.size())
            return {Tok::End, QString(), 0, false};
        const QChar c = m_src.at(m_pos);
        // A number may begin with its point, as in .5, but a point without a digit after it is
        // left to be the operator between data set and field.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_src.size() && m_src.at(m_pos + 1).isDigit())) {
            int i = m_pos;
            bool dot = false, exp = false;
            while (i < m_src.size()) {
                const QChar d = m_src.at(i);
                if (d.isDigit()) {
                    ++i;
                } else if (d == QLatin1Char('.') && !dot && !exp && i + 1 < m_src.size() && m_src.at(i + 1).isDigit()) {
                    // The point is taken only with a digit behind it, once, and before any
                    // exponent: 1.5.2 is read as 1.5 followed by .2.
                    dot = true;
                    ++i;
                } else if ((d == QLatin1Char('e') || d == QLatin1Char('E')) && !exp && i + 1 < m_src.size()
                           && (m_src.at(i + 1).isDigit() || m_src.at(i + 1) == QLatin1Char('-') || m_src.at(i + 1) == QLatin1Char('+'))) {
                    exp = true;
                    // Steps over the letter and the sign or digit that was just checked, so the
                    // sign in 1e-3 is not taken for a subtraction.
                    i += 2;
                } else {
                    break;
                }
            }
            const QString text = m_src.mid(m_pos, i - m_pos);
            m_pos = i;
            return {Tok::Number, text, text.toDouble(), !dot && !exp};
        }
        if (c == QLatin1Char('\'')) {
            QString s;
            int i = m_pos + 1;
            for (;;) {
                if (i >= m_src.size())
                    throw EvalError{QStringLiteral("字符串缺少结束的引号")};
                if (m_src.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the string: 'it''s' is it's, and
                    // '''' is a single quote.
                    if (i + 1 < m_src.size() && m_src.at(i + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += m_src.at(i++);
            }
            m_pos = i + 1;
            return {Tok::String, s, 0, false};
        }
        if (c == QLatin1Char('"')) {
            const qsizetype end = m_src.indexOf(QLatin1Char('"'), m_pos + 1);
            if (end < 0)
                throw EvalError{QStringLiteral("缺少结束的双引号")};
            // The last value marks the name as quoted, which keeps it from being read as a word of
            // the language, a function or a constant such as True.
            Token name{Tok::Name, m_src.mid(m_pos + 1, end - m_pos - 1), 0, false, true};
            m_pos = int(end) + 1;
            return name;
        }
        Token reference;
        // A reference is tried before the operators, since both begin with '<'. The order matters:
        // taken as an operator first, <Total> would fall apart into a comparison.
        if (c == QLatin1Char('<') && tryReference(reference))
            return reference;
        if (IsNameStart(c)) {
            const int spaced = spacedDataSetEnd(m_pos);
            int i = m_pos;
            while (i < m_src.size() && IsNameChar(m_src.at(i)))
                ++i;
            // The longer reading wins, so SQL Mestre becomes one Name token when a dot and a
            // quoted field follow; otherwise just the first word is taken.
            if (spaced > i)
                i = spaced;
            Token name{Tok::Name, m_src.mid(m_pos, i - m_pos), 0, false};
            m_pos = i;
            return name;
        }
        // Tested before the single characters, or <= would arrive as < and =.
        static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString &op : twoChar) {
            if (m_src.mid(m_pos, 2) == op) {
                m_pos += 2;
                return {Tok::Op, op, 0, false};
            }
        }
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            ++m_pos;
            return {Tok::Op, QString(c), 0, false};
        }
        throw EvalError{QStringLiteral("无法识别的字符“%1”").arg(c)};
    }

    // A reference, so the source must outlive the lexer. The tokens hold their own texts and do
    // not depend on it.
    const QString &m_src;
    int m_pos = 0;
};

// Evaluates while it parses, over the tokens of one expression.
class Parser
{
public:
    Parser(const std::vector<Token> &tokens, const ExpressionScope &scope) : m_tok(tokens.data()), m_scope(scope)
    {
        // advance() checks the tokens it moves to, so the first one has to be checked here.
        if (m_tok->kind == Tok::Error)
            throw EvalError{m_tok->text};
    }

    QVariant parseAll()
    {
        QVariant v = parseOr();
        // Whatever the grammar could not use is an error: 1 2 stops at the 2, and 1 < 2 < 3 at the
        // second <, because comparisons do not chain.
        if (m_tok->kind != Tok::End)
            throw EvalError{QStringLiteral("多余的内容“%1”").arg(m_tok->text)};
        return v;
    }

private:
    // The token list ends with End, which repeats, or with Error, which is raised when reached.
    void advance()
    {
        if (m_tok->kind == Tok::End)
            return;
        // The error is raised on arrival at the token, not on its use: in F(1) $ it comes while
        // the closing parenthesis is passed, before F is called.
        ++m_tok;
        if (m_tok->kind == Tok::Error)
            throw EvalError{m_tok->text};
    }

    bool isOp(const char *op) const { return m_tok->kind == Tok::Op && m_tok->text == QLatin1String(op); }
    bool isWord(const char *word) const
    {
        // Words of the language are plain Name tokens, told apart by their text in any letter
        // case. A quoted name does not match.
        return m_tok->kind == Tok::Name && !m_tok->quoted && m_tok->text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void expectOp(const char *op)
    {
        if (!isOp(op))
            throw EvalError{QStringLiteral("缺少“%1”").arg(QLatin1String(op))};
        advance();
    }

    QVariant parseOr()
    {
        QVariant left = parseAnd();
        // or and xor share one level and group from the left: True or True xor True is (True or
        // True) xor True, which is False.
        while (isWord("or") || isWord("xor")) {
            const bool x = isWord("xor");
            advance();
            // The right side is evaluated whatever the left side is, because parsing and
            // evaluating are one step. A failing field or a division by zero there fails the whole
            // expression even when the left side has settled the result; and works the same way.
            const QVariant right = parseAnd();
            left = x ? (truth(left) != truth(right)) : (truth(left) || truth(right));
        }
        return left;
    }

    QVariant parseAnd()
    {
        QVariant left = parseNot();
        while (isWord("and")) {
            advance();
            const QVariant right = parseNot();
            left = truth(left) && truth(right);
        }
        return left;
    }

    QVariant parseNot()
    {
        bool negate = false, any = false;
        // Repeated words are counted in a loop instead of by recursion, so they need no nesting
        // limit. not takes in a whole comparison: not 1 = 2 is not (1 = 2), which is True.
        while (isWord("not")) {
            advance();
            negate = !negate;
            any = true;
        }
        const QVariant v = parseComparison();
        // Without a not the value passes through untouched. Calling truth() here regardless would
        // make a logical value of every number and fail on ordinary texts.
        return any ? QVariant(negate != truth(v)) : v;
    }

    QVariant parseComparison()
    {
        QVariant left = parseAdditive();
        static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        // At most one comparison is taken at this level; a chain needs parentheses.
        if (m_tok->kind == Tok::Op && comparisons.contains(m_tok->text)) {
            const QString op = m_tok->text;
            advance();
            const QVariant right = parseAdditive();
            const int c = compare(left, right);
            if (op == QLatin1String("="))
                return c == 0;
            if (op == QLatin1String("<>"))
                return c != 0;
            if (op == QLatin1String("<"))
                return c < 0;
            if (op == QLatin1String(">"))
                return c > 0;
            if (op == QLatin1String("<="))
                return c <= 0;
            return c >= 0;
        }
        return left;
    }

    QVariant parseAdditive()
    {
        QVariant left = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const bool plus = isOp("+");
            advance();
            const QVariant right = parseMultiplicative();
            // A plus with a text on either side may join or add: '5' + 3 is 8, '5' + '3' is 53,
            // and 'a' + 1 is a1. A minus has no such choice and needs numbers.
            if (plus && (IsText(left) || IsText(right))) {
                bool okL = false, okR = false;
                const double l = ToNumber(left, &okL), r = ToNumber(right, &okR);
                // A number added to a text that reads as a number stays arithmetic, as in the
                // variant arithmetic templates were written for; otherwise the texts are joined.
                if (!(IsText(left) && IsText(right)) && okL && okR && !IsNull(left) && !IsNull(right))
                    left = NumberValue(l + r);
                else
                    left = ToText(left) + ToText(right);
                continue;
            }
            // Nulls count as 0 here, and a text that reads as a number is used as one: '5' - 2 is
            // 3.
            const double l = number(left), r = number(right);
            left = NumberValue(plus ? l + r : l - r);
        }
        return left;
    }

    QVariant parseMultiplicative()
    {
        QVariant left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("div") || isWord("mod")) {
            // The operator's text is copied before advance() moves to the next token, and in lower
            // case because DIV and Mod are accepted too.
            const QString op = m_tok->text.toLower();
            advance();
            const QVariant right = parseUnary();
            const double l = number(left), r = number(right);
            if (op == QLatin1String("*")) {
                left = NumberValue(l * r);
            } else if (op == QLatin1String("/")) {
                // A null divisor has become 0 by now and is refused in the same way.
                if (r == 0)
                    throw EvalError{QStringLiteral("除数为零")};
                // The result stays a double even when it is whole, unlike those of the other
                // operators, which go through NumberValue or IntegerDivision.
                left = QVariant(l / r);
            } else {
                left = IntegerDivision(l, r, op == QLatin1String("div"));
            }
        }
        return left;
    }

    QVariant parseUnary()
    {
        bool negate = false, any = false;
        while (isOp("-") || isOp("+")) {
            // Each minus flips the sign, so --5 is 5. The loop keeps a long row of signs off the
            // stack.
            negate ^= isOp("-");
            any = true;
            advance();
        }
        const QVariant v = parsePrimary();
        // A sign of either kind asks for a number: +'5' is the number 5, and -Null is 0. Without
        // one, texts and dates pass through as they are.
        return any ? NumberValue(negate ? -number(v) : number(v)) : v;
    }

    // Entered for each nested parenthesis and call.
    struct Nesting {
        // The count goes down again when a parenthesis or call is finished, so (1)+(2) never gets
        // beyond depth 1 and only real nesting counts. Level 64 is still accepted; level 65
        // throws.
        explicit Nesting(int &depth) : m_depth(depth)
        {
            if (++m_depth > kMaxNesting)
                throw EvalError{QStringLiteral("表达式嵌套超过 %1 层").arg(kMaxNesting)};
        }
        ~Nesting() { --m_depth; }
        int &m_depth;
    };

    QVariant fieldReference(const QString &reference)
    {
        // ds."field", ds.field, "field" or a variable name.
        QString dataSet, field;
        // Only a first dot outside quotes separates data set and field: ds."a.b" is field a.b of
        // ds, while "a.b" is a variable of that name.
        const qsizetype dot = reference.indexOf(QLatin1Char('.'));
        if (dot > 0 && !reference.left(dot).contains(QLatin1Char('"'))) {
            dataSet = reference.left(dot).trimmed();
            field = reference.mid(dot + 1).trimmed();
        } else {
            field = reference.trimmed();
        }
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2);
        bool found = false;
        if (dataSet.isEmpty()) {
            const QVariant v = m_scope.variable(field, &found);
            if (!found)
                throw EvalError{QStringLiteral("未知的变量“%1”").arg(field)};
            return v;
        }
        const QVariant v = m_scope.field(dataSet, field, &found);
        if (!found)
            throw EvalError{UnknownField(dataSet, field)};
        return v;
    }

    QVariant parsePrimary()
    {
        switch (m_tok->kind) {
        case Tok::Number: {
            const Token &t = *m_tok;
            // advance() moves the pointer and leaves the list alone, so t still refers to the
            // number.
            advance();
            // The same bound as in NumberValue: digits too many for an exact integer stay a
            // double.
            return t.integer && std::fabs(t.number) < 9.0e15 ? QVariant(qint64(t.number)) : QVariant(t.number);
        }
        case Tok::String: {
            const QString s = m_tok->text;
            advance();
            return s;
        }
        case Tok::FieldRef: {
            const QString ref = m_tok->text;
            advance();
            return fieldReference(ref);
        }
        case Tok::Op:
            if (isOp("(")) {
                const Nesting nesting(m_depth);
                advance();
                QVariant v = parseOr();
                expectOp(")");
                return v;
            }
            throw EvalError{QStringLiteral("意外的“%1”").arg(m_tok->text)};
        case Tok::Name: {
            const QString name = m_tok->text;
            const bool quoted = m_tok->quoted;
            advance();
            // The dot is tested first, so a data set may carry a name such as True or Null and
            // still be read as one.
            if (isOp(".")) {
                advance();
                if (m_tok->kind != Tok::Name)
                    throw EvalError{QStringLiteral("“%1.”之后缺少字段名").arg(name)};
                const QString field = m_tok->text;
                advance();
                bool found = false;
                const QVariant v = m_scope.field(name, field, &found);
                if (!found)
                    throw EvalError{UnknownField(name, field)};
                return v;
            }
            // A quoted name is not taken as a function, so a parenthesis after it ends up as
            // surplus text.
            if (isOp("(") && !quoted) {
                const Nesting nesting(m_depth);
                advance();
                QVariantList args;
                // Without this test F() would fail, since parseOr needs a value to read. All
                // arguments are evaluated from left to right before the call is made.
                if (!isOp(")")) {
                    args << parseOr();
                    while (isOp(",")) {
                        advance();
                        args << parseOr();
                    }
                }
                expectOp(")");
                return m_scope.call(name, args);
            }
            // The constants come before the variables, so a variable called True, False or Null
            // can only be reached in double quotes.
            if (!quoted && name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (!quoted && name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
            if (!quoted && name.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
                return QVariant();
            bool found = false;
            const QVariant v = m_scope.variable(name, &found);
            if (!found)
                throw EvalError{QStringLiteral("未知的变量“%1”").arg(name)};
            return v;
        }
        case Tok::End:
        case Tok::Error: // raised when reached
            break;
        }
        // Reached when a value is due but the expression has ended, as after 1 + or for an empty
        // text.
        throw EvalError{QStringLiteral("表达式不完整")};
    }

    static bool truth(const QVariant &v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // Null and blank text read as 0 and so are False, as is '0'. A text that is no number
        // raises the error below instead of counting as True.
        bool ok = false;
        const double d = ToNumber(v, &ok);
        if (ok)
            return d != 0;
        throw EvalError{QStringLiteral("“%1”不是逻辑值").arg(ToText(v))};
    }

    static double number(const QVariant &v)
    {
        // ToNumber would give 0 for a null as well; what is refused below is a text that does not
        // read as a number, or a type such as a date.
        if (IsNull(v))
            return 0;
        bool ok = false;
        const double d = ToNumber(v, &ok);
        if (!ok)
            throw EvalError{QStringLiteral("“%1”不是数字").arg(ToText(v))};
        return d;
    }

    static int compare(const QVariant &a, const QVariant &b)
    {
        // A null stands for 0 against a number or another null, so Null = 0 is True. Against a
        // text it becomes an empty text further down.
        if ((IsNumeric(a) || IsNull(a)) && (IsNumeric(b) || IsNull(b))) {
            const double x = IsNull(a) ? 0 : a.toDouble(), y = IsNull(b) ? 0 : b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // One number and one text are compared as numbers if the text reads as one: 10 > '9' is
        // True. Two texts are compared character by character, so '10' < '9' is True as well.
        if ((IsNumeric(a) && IsText(b)) || (IsText(a) && IsNumeric(b))) {
            bool okA = false, okB = false;
            const double x = ToNumber(a, &okA), y = ToNumber(b, &okB);
            if (okA && okB)
                return x < y ? -1 : x > y ? 1 : 0;
        }
        // Dates end up here as their year-first texts, whose alphabetical order is also their
        // order in time.
        const QString x = ToText(a), y = ToText(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }

    const Token *m_tok;
    const ExpressionScope &m_scope;
    int m_depth = 0;
};

} // namespace

// Returns the index of the closing character that matches the one at open, or -1. The text at open
// must be openChar, which sets the depth to 1, and the two characters must differ, as openChar is
// tested first.
int MatchingClose(const QString &text, int open, QChar openChar, QChar closeChar)
{
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes nothing counts but the same quote again, so in [a + ']'] the bracket
        // within the string is passed over. A quote that is not closed runs to the end and gives
        // -1.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if ((c == QLatin1Char('\'') || c == QLatin1Char('"')) && i > open) {
            quote = c;
        } else if (c == openChar) {
            ++depth;
        } else if (c == closeChar) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

double ToNumber(const QVariant &value, bool *ok)
{
    bool good = true;
    double result = 0;
    if (IsNull(value)) {
        good = true;
    } else if (value.typeId() == QMetaType::Bool) {
        result = value.toBool() ? 1 : 0;
    } else if (IsNumeric(value)) {
        result = value.toDouble();
    } else if (IsText(value)) {
        const QString t = value.toString().trimmed();
        result = t.isEmpty() ? 0 : t.toDouble(&good);
    } else {
        good = false;
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

QString ToText(const QVariant &value)
{
    if (IsNull(value))
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        // The type was just checked, so the stored text can be read directly without a conversion.
        return *static_cast<const QString *>(value.constData());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 prints
        // as 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date with time at midnight is taken as a plain date, so a real time of 00:00:00 is not
        // printed.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// What a ParsedExpression holds through a shared pointer to const: evaluating reads the tokens and
// keeps its position in the Parser, not here.
struct ExpressionTokens {
    std::vector<Token> tokens;
    // Nothing but ds."field", the way most memos print a field: its value is taken without the
    // parser, which would take it the same way.
    bool fieldOnly = false;
};

namespace {

ExpressionTokens ReadTokens(const QString &expression)
{
    ExpressionTokens read{Lexer(expression).tokens()};
    // Four tokens in all: data set, dot, field and End. The field may be any name, quoted or not,
    // because the parser does not look for words of the language after a dot either.
    const std::vector<Token> &t = read.tokens;
    // An unquoted word of the language in front ("not") is read as that word.
    read.fieldOnly = t.size() == 4 && t[0].kind == Tok::Name && (t[0].quoted || !IsKeyword(t[0].text))
                     && t[1].kind == Tok::Op && t[1].text == QLatin1String(".") && t[2].kind == Tok::Name
                     && t[3].kind == Tok::End;
    return read;
}

} // namespace

// A faulty expression does not throw here. Its error waits in the token list and is reported by
// each evaluate.
ParsedExpression::ParsedExpression(const QString &expression)
    : m_tokens(std::make_shared<const ExpressionTokens>(ReadTokens(expression)))
{
}

// On failure the result is an invalid QVariant and error holds the reason; on success error is
// cleared. The expression Null also gives an invalid value, so the error text, not the value,
// tells whether it worked.
QVariant ParsedExpression::evaluate(const ExpressionScope &scope, QString *error) const
{
    // A default-constructed object has no tokens and behaves like an empty expression, which fails
    // as incomplete.
    static const ParsedExpression empty{QString()};
    const ExpressionTokens &read = m_tokens ? *m_tokens : *empty.m_tokens;
    // The short way must report the same error text as the parser does, which is why both use
    // UnknownField.
    if (read.fieldOnly) {
        const QString &dataSet = read.tokens[0].text;
        const QString &field = read.tokens[2].text;
        bool found = false;
        QVariant v = scope.field(dataSet, field, &found);
        if (!found) {
            if (error)
                *error = UnknownField(dataSet, field);
            return QVariant();
        }
        if (error)
            error->clear();
        return v;
    }
    try {
        Parser parser(read.tokens, scope);
        QVariant v = parser.parseAll();
        if (error)
            error->clear();
        return v;
    } catch (const EvalError &e) {
        // Values of EvalError are the only exceptions turned into text; any other passes on to the
        // caller.
        if (error)
            *error = e.message;
        return QVariant();
    }
}

QVariant EvaluateExpression(const QString &expression, const ExpressionScope &scope, QString *error)
{
    // Reads the expression anew each time. For repeated use keep a ParsedExpression and call its
    // evaluate.
    return ParsedExpression(expression).evaluate(scope, error);
}

// Cuts the text once, so that expand can run for many records: "No. [x] of [y]" becomes the parts
// "No. ", x, " of " and y.
ParsedText::ParsedText(const QString &text, QChar open, QChar close)
{
    int i = 0;
    while (i < text.size()) {
        const qsizetype at = text.indexOf(open, i);
        const int end = at < 0 ? -1 : MatchingClose(text, int(at), open, close);
        // When there is no further opening character, or it has no matching close, the rest is
        // kept as plain text, brackets included, and the search ends.
        if (end < 0) {
            m_parts.append({text.mid(i), ParsedExpression(), false});
            break;
        }
        // Skips an empty plain part when an expression stands at the start or directly behind
        // another.
        if (at > i)
            m_parts.append({text.mid(i, at - i), ParsedExpression(), false});
        const QString expression = text.mid(at + 1, end - at - 1);
        // The source text is kept beside the parsed form because expand quotes it in its error
        // messages.
        m_parts.append({expression, ParsedExpression(expression), true});
        i = end + 1;
    }
}

QString ParsedText::expand(const ExpressionScope &scope, const std::function<QString(const QVariant &)> &format,
                           QStringList *errors) const
{
    QString out;
    for (const Part &part : m_parts) {
        if (!part.isExpression) {
            out += part.text;
            continue;
        }
        QString error;
        const QVariant value = part.expression.evaluate(scope, &error);
        // An empty error means success. A failed part puts the marker in its place and the
        // remaining parts are still expanded, so one call can collect several errors.
        if (!error.isEmpty()) {
            out += kErrorMarker;
            if (errors)
                errors->append(QStringLiteral("[%1]：%2").arg(part.text, error));
        } else {
            // format receives the raw value, nulls included; with no function given, ToText writes
            // it.
            out += format ? format(value) : ToText(value);
        }
    }
    return out;
}

QString ExpandText(const QString &text, const ExpressionScope &scope,
                   const std::function<QString(const QVariant &)> &format, QStringList *errors, QChar open, QChar close)
{
    // Parses and expands in one go. A text that is expanded repeatedly is cheaper as a ParsedText
    // kept by the caller.
    return ParsedText(text, open, close).expand(scope, format, errors);
}

} // namespace report
