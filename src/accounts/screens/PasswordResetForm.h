#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthViewModel;

// The password reset sheet's field and request. The confirmation the session publishes belongs to
// one presentation of the sheet: the form clears it when it goes away.
class PasswordResetForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The address as typed.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The field holds at least one character (a space counts).
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY emailChanged)

public:
    explicit PasswordResetForm(QObject *parent = nullptr);
    ~PasswordResetForm() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool canSubmit() const { return !m_email.isEmpty(); }

    // Asks for a reset link for the address without surrounding white space and line breaks. Every
    // tap sends one more request, also while one runs.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void emailChanged();

private:
    QPointer<AuthViewModel> m_session;
    QString m_email;
};
