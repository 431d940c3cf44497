/*
 * Turns login passwords into salted digest texts, checks typed passwords against stored ones, and
 * makes and checks the token that stands in for a remembered password. Both texts are four fields
 * joined by '$', a character base64 never produces, so a split gives the fields back. Parse
 * decides whether a stored text is a digest; password checks, token making and token checks all go
 * through it. A token is keyed with the whole digest text, so storing a new digest, even of the
 * same password, ends the tokens made before it. Nothing is remembered between calls.
 */
#include "core/shell/Clt_LoginUserPassword.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
// Stored digests are recognised by this name: if it changed, the existing ones would no longer
// parse and would be compared as plain text.
const QString Scheme = QStringLiteral("pbkdf2-sha256");
const QString TokenScheme = QStringLiteral("token");
constexpr int TokenBytes = 16;
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;
// A stored text is data of the file: a count far above ours is refused before any work, since a login
// pays it once per operator of the same name.
constexpr int MaxIterations = 4 * PasswordDigestIterations;

// UTF-8, except that a lone surrogate keeps its own three-byte form instead of becoming "?": two
// different passwords never reach the digest as the same bytes.
QByteArray PasswordBytes(const QString &password)
{
    if (password.isValidUtf16())
        return password.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < password.size(); ++i) {
        const char16_t unit = password.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < password.size()
                          && QChar::isLowSurrogate(password.at(i + 1).unicode());
        if (pair || !QChar::isSurrogate(unit)) {
            bytes += QStringView(password).sliced(i, pair ? 2 : 1).toUtf8();
            // The second half of a pair is skipped here, since the loop itself advances by one
            // unit only.
            i += pair ? 1 : 0;
            continue;
        }
        // The three-byte pattern of UTF-8 applied to the bare unit: 0xD800 becomes ED A0 80.
        bytes += static_cast<char>(0xE0 | (unit >> 12));
        bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return bytes;
}

QByteArray Derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, PasswordBytes(password), salt, iterations,
                                              DigestBytes);
}

// Test ok before using the rest: salt and digest are filled only on success, while iterations may
// already hold a refused number.
struct ParsedDigest {
    bool ok = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

ParsedDigest Parse(const QString &stored)
{
    ParsedDigest parsed;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return parsed;
    bool number = false;
    parsed.iterations = parts.at(1).toInt(&number);
    // toLatin1 turns a character outside Latin-1 into '?', which is not base64, so the strict
    // decoding fails on it.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Only the exact text a digest is written as: a cut padding or any other change is damage.
    if (!number || parsed.iterations < 1 || parsed.iterations > MaxIterations || !salt || !digest
        || salt.decoded.isEmpty() || digest.decoded.size() != DigestBytes
        || salt.decoded.toBase64() != parts.at(2).toLatin1() || digest.decoded.toBase64() != parts.at(3).toLatin1())
        return parsed;
    parsed.salt = salt.decoded;
    parsed.digest = digest.decoded;
    parsed.ok = true;
    return parsed;
}

// count must be a multiple of 4, because whole 32-bit words are filled (16 bytes are four words)
// and a remainder would stay uninitialised.
QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// The decimal id holds no '$', so the first one in the message ends the id, and two different
// pairs of id and random value cannot yield the same message.
QByteArray TokenMac(int staffId, const QByteArray &random, const QString &digest)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, digest.toUtf8());
    mac.addData(QByteArray::number(staffId) + '$' + random);
    return mac.result();
}

// Collects the differences of all bytes before answering, so the time taken does not tell where
// the first mismatch lies.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
} // namespace

// The count is written into the text, so digests made with another count still verify as long as
// it is within MaxIterations, now 400000. An empty password gets a digest too, not an empty text.
QString MakePasswordDigest(const QString &password)
{
    const QByteArray salt = RandomBytes(SaltBytes);
    return QStringList{Scheme, QString::number(PasswordDigestIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(Derive(password, salt, PasswordDigestIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool IsPasswordDigest(const QString &stored)
{
    return Parse(stored).ok;
}

// Compares both ways: "pbk" is a start of the scheme's name, "pbkdf2-sha256$100" goes beyond it.
// The empty text is a start of everything and has to be excluded first.
bool LooksLikePasswordDigest(const QString &stored)
{
    return !stored.isEmpty() && (stored.startsWith(Scheme) || Scheme.startsWith(stored));
}

// The order of the tests matters. NULL comes first because toString would make it an empty text,
// and the damage test comes before the plain comparison so that a cut digest cannot be matched by
// typing it.
PasswordCheck CheckPassword(const QVariant &stored, const QString &password)
{
    if (stored.isNull())
        return PasswordCheck::Accepted;
    const QString text = stored.toString();
    const ParsedDigest parsed = Parse(text);
    if (parsed.ok)
        return SameBytes(Derive(password, parsed.salt, parsed.iterations), parsed.digest) ? PasswordCheck::Accepted
                                                                                          : PasswordCheck::Rejected;
    // A digest damaged or cut short in the file is no plain-text password: nothing typed matches it.
    if (LooksLikePasswordDigest(text))
        return PasswordCheck::Rejected;
    return text == password ? PasswordCheck::AcceptedPlainText : PasswordCheck::Rejected;
}

QString MakeRememberedToken(int staffId, const QVariant &storedPassword)
{
    const QString digest = storedPassword.toString();
    if (storedPassword.isNull() || !IsPasswordDigest(digest))
        return QString();
    const QByteArray random = RandomBytes(TokenBytes);
    return QStringList{TokenScheme, QString::number(staffId), QString::fromLatin1(random.toBase64()),
                       QString::fromLatin1(TokenMac(staffId, random, digest).toBase64())}
        .join(QLatin1Char('$'));
}

// Looks at the prefix only; whether the token opens a login is for CheckRememberedToken to say.
bool IsRememberedToken(const QString &text)
{
    return text.startsWith(TokenScheme + QLatin1Char('$'));
}

bool CheckRememberedToken(const QString &token, int staffId, const QVariant &storedPassword)
{
    const QString digest = storedPassword.toString();
    if (storedPassword.isNull() || !IsPasswordDigest(digest))
        return false;
    const QStringList parts = token.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != TokenScheme || parts.at(1) != QString::number(staffId))
        return false;
    const auto random = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto mac = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length of the MAC needs no test here, since SameBytes refuses unequal lengths.
    if (!random || !mac || random.decoded.size() != TokenBytes)
        return false;
    return SameBytes(TokenMac(staffId, random.decoded, digest), mac.decoded);
}
