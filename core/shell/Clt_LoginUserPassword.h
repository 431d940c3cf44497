#pragma once

#include <QString>
#include <QVariant>

// Login passwords at rest. aa_staff.loginpwd never holds a password: it holds a salted
// PBKDF2-SHA256 digest written as one text with its parameters,
//     "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>",
// or NULL for an operator without a password (any input is accepted). A data file from before
// digests may still hold a password as plain text; it is accepted once and then replaced. A stored
// text that begins like a digest (the scheme's name, any start of it, or more) is a digest cut
// short or damaged, never a plain-text password: it accepts nothing.

inline constexpr int PasswordDigestIterations = 100000;

// A new digest of password with a fresh random salt.
QString MakePasswordDigest(const QString &password);
// True when stored is a digest text (not a plain-text password of an older file).
bool IsPasswordDigest(const QString &stored);
// True when stored begins like a digest, whole or cut short: such a text is never a password.
bool LooksLikePasswordDigest(const QString &stored);

enum class PasswordCheck {
    Rejected,
    Accepted,
    AcceptedPlainText,  // matched a plain-text password that should now be replaced by its digest
};
// Checks password against a stored loginpwd value: NULL accepts anything, a digest accepts the
// password it was made from, a damaged or cut digest accepts nothing, any other text accepts only
// itself.
PasswordCheck CheckPassword(const QVariant &stored, const QString &password);

// The remembered login of the workstation keeps a token, never the digest: a random value and its
// HMAC-SHA256 keyed with the operator's digest,
//     "token$<staffid>$<random, base64>$<mac, base64>".
// It opens only the login of that operator while the digest it was made with is stored, so a new or
// reset password drops it; typed as a password it is refused like any wrong text. Empty for an
// operator without a digest (NULL or an older plain text).
QString MakeRememberedToken(int staffId, const QVariant &storedPassword);
bool IsRememberedToken(const QString &text);
bool CheckRememberedToken(const QString &token, int staffId, const QVariant &storedPassword);
