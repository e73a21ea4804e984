#pragma once

#include "NewProfileForm.h"

#include <qcorotask.h>

// The registration sheet's entries and its one action. It may be sent while the username was
// reported available, an e-mail is entered (anything, even a space), the password has at least six
// characters as a reader counts them, and at least one vehicle category is chosen; the birth date
// takes no part (the account repository judges the age).
class RegistrationForm : public NewProfileForm
{
    Q_OBJECT
    QML_ELEMENT

    // The e-mail address as typed; sent untrimmed.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The password as typed.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    static constexpr int minimumPasswordLength = 6;

    explicit RegistrationForm(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool canSubmit() const override;

    // Creates the account from the entries when the form may be sent and no request runs; the form
    // says finished() when a rider's record was published (a rider who must confirm the address
    // first leaves with the whole sign-in screen instead).
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();

private:
    QCoro::Task<> registerAccount(QString email, QString password, QString username, qint64 birthDateEpochDay,
                                  QStringList categories);

    QString m_email;
    QString m_password;
};
