#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <exception>

// The canonical status codes that the hosted backend's clients report (the gRPC numbering).
enum class BackendCode : int {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

// The error domains of the backend's clients; callers classify failures by domain and code.
namespace ErrorDomain {
inline const QString database = QStringLiteral("DocumentDatabaseErrorDomain");
inline const QString functions = QStringLiteral("FunctionsErrorDomain");
inline const QString storage = QStringLiteral("FileStorageErrorDomain");
inline const QString auth = QStringLiteral("AuthErrorDomain");
inline const QString googleSignIn = QStringLiteral("GoogleSignInErrorDomain");
inline const QString messaging = QStringLiteral("MessagingErrorDomain");
inline const QString remoteConfig = QStringLiteral("RemoteConfigErrorDomain");
} // namespace ErrorDomain

// A failure reported by one of the backend's clients: its domain, its code (a BackendCode for the
// database, storage and functions; the client's own numbers for authentication), the message the
// client gives (the "localized description") and any details the server attached.
class BackendError : public std::exception
{
public:
    BackendError(QString domain, int code, QString message, QVariantMap details = {});
    BackendError(QString domain, BackendCode code, QString message, QVariantMap details = {});

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariantMap &details() const { return m_details; }
    bool is(const QString &domain, BackendCode code) const;

    const char *what() const noexcept override;

private:
    QString m_domain;
    int m_code;
    QString m_message;
    QVariantMap m_details;
    QByteArray m_what;
};
