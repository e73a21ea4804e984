#pragma once

#include <QString>

#include <exception>

// The account repository's own failures. description() is the text the session shows the rider,
// in the device language.
class AuthRepositoryError : public std::exception
{
public:
    enum class Kind {
        tooYoung,
        profileNotFound,
        invalidServerResponse,
        accountBanned,
        usernameTaken,
        // The server refused the username's form (3 to 24 letters, digits, dots or underscores).
        invalidUsername,
        // The server keeps a username for 14 days after a change.
        usernameChangeTooSoon,
        notSignedIn,
        reauthenticationRequired,
        // The server keeps the account while one of the rider's own SOS alerts runs.
        safetyAlertRunning,
        // ... or while an alert the rider has just ended is being closed (for at most a minute).
        safetyAlertClosing,
        // The deletion failed: its answer was lost and the account is still there, or the server
        // refused it in words of its own.
        deletionFailed,
        // The deletion's answer was lost, and whether the server deleted the account cannot be
        // found out now (the app asks again at its next start).
        deletionOutcomeUnknown,
    };

    explicit AuthRepositoryError(Kind kind, int minimumAge = 0);
    static AuthRepositoryError tooYoung(int minimumAge) { return AuthRepositoryError(Kind::tooYoung, minimumAge); }

    Kind kind() const { return m_kind; }
    int minimumAge() const { return m_minimumAge; }
    QString germanDescription() const;
    QString englishDescription() const;
    QString description() const;

    const char *what() const noexcept override;

private:
    Kind m_kind;
    int m_minimumAge;
};

// The text a rider sees for any failure of an account operation: the repository's own description,
// a backend client's message, or a generic text for anything else.
QString describeFailure(const std::exception_ptr &failure);
