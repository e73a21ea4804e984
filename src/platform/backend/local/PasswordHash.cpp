#include "PasswordHash.h"

#include "RandomText.h"

#include <QFuture>
#include <QPromise>
#include <qcorofuture.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QByteArray secret = password.toUtf8();
    QByteArray key(PasswordHash::hashSize, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                     static_cast<int>(key.size()), reinterpret_cast<unsigned char *>(key.data()));
    OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    if (ok != 1)
        throw std::runtime_error("password hashing failed");
    return key;
}

// Runs `work` on a thread made for it and resumes once that thread has ended. OpenSSL keeps state
// for every thread that uses it (its random generator among it) until the thread says it stops; a
// pooled thread would keep that past the app's end.
QCoro::Task<> onPasswordThread(std::function<void()> work)
{
    std::exception_ptr failure;
    QPromise<void> ending;
    QFuture<void> ended = ending.future();
    ending.start();
    std::jthread thread([&failure, &ending, job = std::move(work)] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        OPENSSL_thread_stop();
        ending.finish();
    });
    co_await ended;
    // Past the promise the thread only returns; joining waits for its thread-local state to go.
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

PasswordHash PasswordHash::create(const QString &password, int iterations)
{
    PasswordHash result;
    result.salt = randomBytes(saltSize);
    result.iterations = qMax(1, iterations);
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool PasswordHash::matches(const QString &password) const
{
    if (iterations < 1 || hash.size() != hashSize || salt.isEmpty())
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    return CRYPTO_memcmp(candidate.constData(), hash.constData(), static_cast<size_t>(hashSize)) == 0;
}

QCoro::Task<PasswordHash> PasswordHash::createOffThread(QString password, int iterations)
{
    PasswordHash created;
    std::function<void()> work = [&created, &password, iterations] { created = create(password, iterations); };
    co_await onPasswordThread(std::move(work));
    co_return created;
}

QCoro::Task<bool> PasswordHash::matchesOffThread(PasswordHash stored, QString password)
{
    bool matched = false;
    std::function<void()> work = [&matched, &stored, &password] { matched = stored.matches(password); };
    co_await onPasswordThread(std::move(work));
    co_return matched;
}
