#pragma once

#include <QString>
#include <QVariant>

// Login passwords at rest. aa_staff.loginpwd never holds a password: it holds a salted
// PBKDF2-SHA256 digest written as one text with its parameters,
//     "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>",
// or NULL for an operator without a password (any input is accepted). A data file from before
// digests may still hold a password as plain text; it is accepted once and then replaced.

inline constexpr int PasswordDigestIterations = 100000;

// A new digest of password with a fresh random salt.
QString MakePasswordDigest(const QString &password);
// True when stored is a digest text (not a plain-text password of an older file).
bool IsPasswordDigest(const QString &stored);

enum class PasswordCheck {
    Rejected,
    Accepted,
    AcceptedPlainText,  // matched a plain-text password that should now be replaced by its digest
};
// Checks password against a stored loginpwd value: NULL accepts anything, a digest accepts the
// password it was made from, a damaged digest accepts nothing, any other text accepts only itself.
PasswordCheck CheckPassword(const QVariant &stored, const QString &password);
