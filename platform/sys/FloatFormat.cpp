/*
 * Turns doubles into text by patterns such as "#,##0.00", and into scaled integers, working on
 * decimal digits rather than binary fractions. FormatFloat picks a section of the pattern by the
 * value's sign, parseSection breaks it into tokens and counts, and render rounds the digits and
 * lays them over the tokens. ReadDecimal supplies the digits for both render and RoundedScaled, so
 * formatted text and scaled integers start from the same reading. Signs are handled outside
 * render, which sees magnitudes only.
 */
#include "platform/sys/FloatFormat.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// One piece of a parsed pattern section, in pattern order. Commas and repeated points leave no
// token.
struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    QString text;            // Literal: its text
    QChar placeholder;       // IntDigit/FracDigit: '0' or '#'
    bool alwaysSign = false; // Exponent: "E+" shows '+' too
    int exponentZeros = 0;   // Exponent: minimum digits
    QChar exponentLetter;
};

struct Section {
    QList<Token> tokens;
    bool thousands = false;
    bool scientific = false;
    int intPlaceholders = 0;
    // Counts the placeholders from the leftmost '0' up to the point, so "#,##0" needs 1 digit and
    // "0##" needs 3.
    int minIntDigits = 0;
    int fracPlaceholders = 0;
    // The position of the last '0' after the point: "0.0#" keeps at least 1 digit, "0.#0" keeps 2.
    int minFracDigits = 0;
    bool hasDigits() const { return intPlaceholders + fracPlaceholders > 0; }
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString &pattern)
{
    // Quote marks stay in the text, since parseSection needs them to tell literals from
    // placeholders. An unclosed quote takes in the rest of the pattern.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so the list has at least one section and callers may use at(0).
    sections << current;
    return sections;
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    bool sawIntZero = false;
    int index = 0;
    // Joins neighbouring literals into one token.
    auto addLiteral = [&s](const QString &literal) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Literal)
            s.tokens.last().text += literal;
        else
            s.tokens.append(Token{Token::Literal, literal, {}, false, 0, {}});
    };
    while (index < text.size()) {
        const QChar c = text.at(index);
        if (c == u'\'' || c == u'"') {
            const int end = text.indexOf(c, index + 1);
            // Without a closing quote the literal runs to the end of the text.
            const int stop = end < 0 ? int(text.size()) : end;
            addLiteral(text.mid(index + 1, stop - index - 1));
            index = stop + 1;
            continue;
        }
        // After the exponent everything is literal, even '0', '#' and '.', so no placeholder can
        // follow it.
        if (s.scientific) {
            addLiteral(QString(c));
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.fracPlaceholders;
                if (c == u'0')
                    s.minFracDigits = s.fracPlaceholders;
                s.tokens.append(Token{Token::FracDigit, {}, c, false, 0, {}});
            } else {
                ++s.intPlaceholders;
                if (c == u'0')
                    sawIntZero = true;
                if (sawIntZero)
                    ++s.minIntDigits;
                s.tokens.append(Token{Token::IntDigit, {}, c, false, 0, {}});
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            s.tokens.append(Token{Token::Point, {}, {}, false, 0, {}});
        } else if (c == u'.') {
            // Only the first point counts; later ones vanish.
        } else if (c == u',') {
            // A comma switches grouping on for the whole section, wherever it stands.
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && index + 1 < text.size()
                   && (text.at(index + 1) == u'+' || text.at(index + 1) == u'-')) {
            Token token{Token::Exponent, {}, {}, text.at(index + 1) == u'+', 0, c};
            index += 2;
            // At most four zeros count as exponent digits; a fifth becomes a literal.
            while (index < text.size() && text.at(index) == u'0' && token.exponentZeros < 4) {
                ++token.exponentZeros;
                ++index;
            }
            s.tokens.append(token);
            s.scientific = true;
            continue;
        } else {
            addLiteral(QString(c));
        }
        ++index;
    }
    return s;
}

// The decimal digits of a non-negative value rounded to 15 significant digits, or all the digits of
// an exact whole number: the digit string and the power of ten of its first digit.
struct Digits {
    // The point stands after the first digit: "345" with exponent 1 is 34.5, with exponent -2 it
    // is 0.0345.
    QString digits;
    int exponent = 0;
    bool isZero() const
    {
        for (QChar c : digits)
            if (c != u'0')
                return false;
        return true;
    }
};

// The decimal number a finite value stands for, as significant digits without trailing zeros ("0"
// for zero) and the power of ten of the first. A value of up to fifteen integer digits is read at
// fifteen significant digits: the number typed or computed (1234567.345, not the
// 1234567.34499999... the double holds; 3.45, not the 3.4499999999999997 that 1.15 × 3 leaves).
// Fifteen digits would cut a longer integer part (12345678901234568 would read 12345678901234600),
// so such a value is taken whole as the double holds it: a double that size carries no fraction
// digit anybody typed, and it is rounded half away from zero to the nearest whole number.
struct DecimalReading {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The value must be finite, because the digit loop runs until it meets the 'e' of scientific
// notation. For example, -0.05 is written as -5.00000000000000e-02 and gives negative, digits "5"
// and exponent -2.
DecimalReading ReadDecimal(double value)
{
    char text[40];
    char *const end = text + sizeof text;
    // Precision 14 means fourteen digits after the point, fifteen in all. The other branch gives
    // no precision and so gets the shortest digits that identify the rounded value.
    const std::to_chars_result written = std::abs(value) < 1e15
                                             ? std::to_chars(text, end, value, std::chars_format::scientific, 14)
                                             : std::to_chars(text, end, std::round(value), std::chars_format::scientific);
    DecimalReading reading;
    const char *c = text;
    reading.negative = *c == '-';
    if (reading.negative)
        ++c;
    for (; *c != 'e'; ++c) {
        if (*c != '.')
            reading.digits += *c;
    }
    // from_chars rejects a leading plus, so "e+" is skipped whole, while for "e-" the minus is
    // left in to be read.
    std::from_chars(c + (c[1] == '+' ? 2 : 1), written.ptr, reading.exponent);
    while (reading.digits.size() > 1 && reading.digits.back() == '0')
        reading.digits.pop_back();
    if (reading.digits == "0")
        reading.exponent = 0;
    return reading;
}

Digits significantDigits(double value)
{
    const DecimalReading reading = ReadDecimal(value);
    return Digits{QString::fromStdString(reading.digits), reading.exponent};
}

// Keeps the first keep digits, rounding half up on the next one.
Digits roundToDigits(Digits d, int keep)
{
    // No digit is dropped, so there is nothing to round.
    if (keep >= d.digits.size())
        return d;
    // The first digit lies at least two places below the last kept one, so the value is under half
    // a unit: 0.0004 at two decimals has keep -1 and gives 0.
    if (keep < 0) {
        d.digits = QStringLiteral("0");
        return d;
    }
    const bool up = d.digits.at(keep) >= u'5';
    QString kept = d.digits.left(keep);
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == u'9') {
            kept[i] = u'0';
            --i;
        }
        // When every kept digit was a 9, the carry adds a digit in front: 9.996 kept to three
        // digits becomes "1000" with exponent 1, which is 10.00. With keep 0, 0.006 at two
        // decimals becomes "1" with exponent -2, which is 0.01.
        if (i >= 0) {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        } else {
            kept.prepend(u'1');
            ++d.exponent;
        }
    }
    if (kept.isEmpty()) {
        kept = QStringLiteral("0");
    }
    d.digits = kept;
    return d;
}

// Lays a non-negative value over the section's tokens. It sets anyDigit when a non-zero digit
// remains after rounding and never clears it, so the caller must pass it in as false.
QString render(const Section &s, double magnitude, QChar decimalSeparator, bool &anyDigit)
{
    QString intText;
    QString fracText;
    QString exponentText;
    if (s.scientific) {
        const int intCount = qMax(1, s.intPlaceholders);
        Digits d = significantDigits(magnitude);
        int exponent = 0;
        if (!d.isZero()) {
            d = roundToDigits(d, intCount + s.fracPlaceholders);
            // Taken after rounding, which may have raised the exponent. In "00.0E+00", 12345
            // rounds to "123" with exponent 4; two integer digits use up one power of ten, giving
            // 12.3E+03.
            exponent = d.exponent - (intCount - 1);
        }
        QString all = d.digits.leftJustified(intCount + s.fracPlaceholders, u'0');
        // leftJustified pads on the right and so leaves a carried extra digit in place; the cuts
        // below drop it.
        if (d.isZero())
            all.fill(u'0');
        intText = all.left(intCount);
        fracText = all.mid(intCount, s.fracPlaceholders);
        while (intText.size() > qMax(1, s.minIntDigits) && intText.startsWith(u'0'))
            intText.remove(0, 1);
        for (const Token &t : s.tokens) {
            if (t.kind != Token::Exponent)
                continue;
            QString number = QString::number(std::abs(exponent)).rightJustified(t.exponentZeros, u'0');
            const QString sign = exponent < 0 ? QStringLiteral("-") : (t.alwaysSign ? QStringLiteral("+") : QString());
            exponentText = QString(t.exponentLetter) + sign + number;
        }
    } else {
        Digits d = significantDigits(magnitude);
        // Keeps the integer digits plus the wanted decimals: 1234.567 in "0.00" has exponent 3, so
        // six digits stay and the result is 1234.57.
        d = roundToDigits(d, d.exponent + 1 + s.fracPlaceholders);
        if (d.exponent >= 0) {
            intText = d.digits.left(d.exponent + 1).leftJustified(d.exponent + 1, u'0');
            fracText = d.digits.mid(d.exponent + 1);
        } else {
            // Below one, zeros fill the gap after the point: 0.05 has exponent -2 and gets one
            // zero before its 5.
            fracText = QString(-d.exponent - 1, u'0') + d.digits;
        }
        fracText = fracText.left(s.fracPlaceholders).leftJustified(s.fracPlaceholders, u'0');
        // Only '0' placeholders bring back leading zeros, so 0.5 gives ".5" in "#.##" and "0.5" in
        // "0.##".
        while (!intText.isEmpty() && intText.startsWith(u'0'))
            intText.remove(0, 1);
        if (intText.size() < s.minIntDigits)
            intText = intText.rightJustified(s.minIntDigits, u'0');
    }
    // Zeros at places past the last '0' placeholder are optional and dropped: 1.5 in "0.0#" stays
    // 1.5.
    while (fracText.size() > s.minFracDigits && fracText.endsWith(u'0'))
        fracText.chop(1);
    for (QChar c : intText + fracText)
        if (c != u'0')
            anyDigit = true;
    // Placeholders take digits by position, counted from the point outwards, so literals between
    // them land between those digits ("00-00" gives "12-34"). Integer digits beyond the placeholders
    // go in front of the first one; thousands separators follow the digit they come after.
    QString out;
    const int intCount = int(intText.size());
    int intSeen = 0;
    int fracSeen = 0;
    auto writeIntDigit = [&](int index) {
        out += intText.at(index);
        const int digitsToTheRight = intCount - 1 - index;
        if (s.thousands && digitsToTheRight > 0 && digitsToTheRight % 3 == 0)
            out += u',';
    };
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            // Lines the last digit up with the last placeholder. In "00-00", 12345 starts at index
            // 1, so the extra 1 goes out first and the result is 123-45. A negative index means
            // the number has too few digits, and that placeholder writes nothing.
            const int index = intCount - s.intPlaceholders + intSeen;
            if (intSeen == 0)
                for (int extra = 0; extra < index; ++extra)
                    writeIntDigit(extra);
            if (index >= 0)
                writeIntDigit(index);
            ++intSeen;
            break;
        }
        case Token::Point:
            // With no integer placeholder to carry them, the integer digits are written here: 12.5
            // in ".00" gives 12.50.
            if (s.intPlaceholders == 0)
                out += s.thousands ? GroupThousands(intText) : intText;
            // The point disappears along with its last decimal, so 3 in "0.##" gives "3".
            if (!fracText.isEmpty())
                out += decimalSeparator;
            break;
        case Token::FracDigit:
            if (fracSeen < fracText.size())
                out += fracText.at(fracSeen);
            ++fracSeen;
            break;
        case Token::Exponent:
            out += exponentText;
            break;
        }
    }
    return out;
}

} // namespace

// Returns value × 10^decimals as a whole number, half rounded away from zero. For 12.345 and 2
// decimals the digits are 12345 and shift is -1, so 1234 with remainder 5 becomes 1235. A
// non-finite value, negative decimals or a result too large for qint64 gives no value.
std::optional<qint64> RoundedScaled(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0)
        return std::nullopt;
    const DecimalReading reading = ReadDecimal(value);
    qint64 digits = 0;
    for (const char c : reading.digits)
        digits = digits * 10 + (c - '0');
    // value × 10^decimals = digits × 10^shift
    const int shift = reading.exponent - int(reading.digits.size() - 1) + decimals;
    qint64 scaled = 0;
    if (shift >= 0) {
        scaled = digits;
        for (int i = 0; i < shift; ++i) {
            // Tested before multiplying, because signed overflow is undefined.
            if (scaled > std::numeric_limits<qint64>::max() / 10)
                return std::nullopt;
            scaled *= 10;
        }
    } else if (shift >= -18) {
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        scaled = digits / divisor + ((digits % divisor) * 2 >= divisor ? 1 : 0);
    }
    return reading.negative ? -scaled : scaled;
}

bool IsExactWholeNumber(double value)
{
    // NaN fails the comparison and infinities fail the bound, so both give false.
    return value == std::trunc(value) && std::abs(value) < 1e16;
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Read as ReadDecimal reads it: fifteen significant digits, a longer integer part whole.
    QString text = std::abs(value) < 1e15 ? QString::number(value, 'g', 15)
                                          : QString::number(std::round(value), 'g', QLocale::FloatingPointShortest);
    // Exponents are shown with a capital E and no plus sign: 1e+20 reads 1E20.
    if (text.contains(u'e'))
        text = text.toUpper().replace(QStringLiteral("E+"), QStringLiteral("E"));
    return text;
}

// Expects bare digits without sign or point. A comma goes in wherever a multiple of three digits
// remains: 1234567 gives 1,234,567.
QString GroupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

// Up to three sections are used: positive, negative and zero. A missing or empty one falls back to
// the first. The zero section is chosen by the value before rounding, so 0.001 in "0.00;;none"
// still gives 0.00.
QString FormatFloat(const QString &pattern, double value, QChar decimalSeparator)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return PlainNumberText(value).replace(u'.', decimalSeparator);
    const QStringList sections = splitSections(pattern);
    QString chosen = sections.at(0);
    bool signFromSection = false;
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        chosen = sections.at(1);
        // The negative section shows the sign in its own way, so no minus is added: -1.5 in
        // "0.00;(0.00)" gives (1.50).
        signFromSection = true;
    } else if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        chosen = sections.at(2);
    }
    const Section section = parseSection(chosen);
    // A section without placeholders is shown as its literal text alone, with neither number nor
    // sign.
    if (!section.hasDigits()) {
        QString literal;
        for (const Token &t : section.tokens)
            if (t.kind == Token::Literal)
                literal += t.text;
        return literal;
    }
    bool anyDigit = false;
    const QString text = render(section, std::abs(value), decimalSeparator, anyDigit);
    // A negative value that rounds to zero loses its minus: -0.004 in "0.00" gives 0.00.
    if (value < 0 && !signFromSection && anyDigit)
        return u'-' + text;
    return text;
}

// Looks at the first section only, and a quoted '0' or '#' doesn't count.
bool HasDigitPlaceholders(const QString &pattern)
{
    return parseSection(splitSections(pattern).at(0)).hasDigits();
}
