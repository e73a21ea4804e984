#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The garage's own refusals, reported in the URL-loading error domain as the garage has always
// reported them: the upload is not allowed (nobody signed in, a picture too large, a vehicle that
// does not exist) or a picture cannot be read. The description is in the device language.
class GarageError : public std::exception
{
public:
    static inline const QString domain = QStringLiteral("NSURLErrorDomain");
    static constexpr int noPermissionsToReadFile = -1102;
    static constexpr int cannotDecodeContentData = -1016;

    static GarageError noPermission() { return GarageError(noPermissionsToReadFile); }
    static GarageError undecodable() { return GarageError(cannotDecodeContentData); }

    int code() const { return m_code; }
    QString description() const;
    const char *what() const noexcept override;

private:
    explicit GarageError(int code);

    int m_code;
    QByteArray m_what;
};

// A vehicle was deleted but its photo could not be removed from the file store; the description
// names the store's failure.
class GaragePhotoLeftBehind : public std::exception
{
public:
    explicit GaragePhotoLeftBehind(QString cause);

    QString description() const;
    const char *what() const noexcept override;

private:
    QString m_cause;
    QByteArray m_what;
};

// The text a rider sees for any failure of a garage operation: the garage's own description, a
// backend client's message, or a generic text.
QString describeGarageFailure(const std::exception_ptr &failure);
