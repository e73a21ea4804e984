#pragma once

#include <QByteArray>
#include <QString>

// A salted PBKDF2-HMAC-SHA256 hash of a password; the password itself is never kept.
struct PasswordHash
{
    // Recommended for PBKDF2-HMAC-SHA256 by current password-storage guidance.
    static constexpr int defaultIterations = 600'000;
    static constexpr int saltSize = 16;
    static constexpr int hashSize = 32;

    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    // Hashes `password` (as UTF-8) with a fresh random salt.
    static PasswordHash create(const QString &password, int iterations = defaultIterations);
    // Compares in constant time, with this hash's own salt and iteration count.
    bool matches(const QString &password) const;
};
