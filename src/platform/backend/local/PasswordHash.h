#pragma once

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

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

    // As create() and matches(), on a thread of their own: key stretching takes seconds on a slow
    // phone, and the caller's thread (the window's) goes on meanwhile. The thread has ended and
    // freed what OpenSSL kept for it when the caller resumes; nothing of it outlives the call.
    static QCoro::Task<PasswordHash> createOffThread(QString password, int iterations);
    static QCoro::Task<bool> matchesOffThread(PasswordHash stored, QString password);
};
