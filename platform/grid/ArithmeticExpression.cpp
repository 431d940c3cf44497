/*
 * Evaluates arithmetic text by recursive descent, computing as it reads instead of building a
 * tree. expression() handles sums and calls term() for products, which calls factor() for signs,
 * parentheses and numbers, so the nesting of calls gives the precedence. They share one read
 * position that only moves forward, and an empty optional from a lower level ends the whole
 * evaluation.
 */
#include "platform/grid/ArithmeticExpression.h"

#include <cmath>

namespace grid {
namespace {

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::optional<double> parse()
    {
        std::optional<double> value = expression();
        skipSpaces();
        // Unread text makes the entry invalid: "2 3" stops at the 3. A result that overflowed to
        // infinity is refused too.
        if (!value || m_pos != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipSpaces();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    std::optional<double> expression()
    {
        // Folding into left as it goes makes equal operators group from the left: 8-3-2 gives 5,
        // then 3.
        std::optional<double> left = term();
        while (left) {
            if (take(u'+')) {
                const auto right = term();
                if (!right)
                    return std::nullopt;
                *left += *right;
            } else if (take(u'-')) {
                const auto right = term();
                if (!right)
                    return std::nullopt;
                *left -= *right;
            } else {
                break;
            }
        }
        return left;
    }
    std::optional<double> term()
    {
        std::optional<double> left = factor();
        while (left) {
            if (take(u'*')) {
                const auto right = factor();
                if (!right)
                    return std::nullopt;
                *left *= *right;
            } else if (take(u'/')) {
                const auto right = factor();
                if (!right || *right == 0)
                    return std::nullopt;
                *left /= *right;
            } else {
                break;
            }
        }
        return left;
    }
    std::optional<double> factor()
    {
        // A sign applies to the next factor alone and may repeat, so "2*-3" is -6 and "--2" is 2.
        if (take(u'-')) {
            const auto v = factor();
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        if (take(u'+'))
            return factor();
        if (take(u'(')) {
            const auto v = expression();
            if (!v || !take(u')'))
                return std::nullopt;
            return v;
        }
        skipSpaces();
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }

    QString m_text;
    int m_pos = 0;
};

} // namespace

std::optional<double> EvaluateArithmetic(const QString &text)
{
    return Parser(text).parse();
}

} // namespace grid
