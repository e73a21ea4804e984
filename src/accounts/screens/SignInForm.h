#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthViewModel;

// The sign-in screen's two fields and its two ways in. Both texts go to the session exactly as
// typed; a field holding only spaces counts as filled.
class SignInForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // Both fields hold at least one character.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)

public:
    explicit SignInForm(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool canSubmit() const { return !m_email.isEmpty() && !m_password.isEmpty(); }

    // Signs in with the two fields when both are filled and no request runs.
    Q_INVOKABLE void submit();
    // Opens the Google account window over `window` (the screen's window). Without a shown window
    // there is nothing to present it from: the session's error text says so and nothing starts.
    Q_INVOKABLE void signInWithGoogle(QObject *window);

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void canSubmitChanged();

private:
    QPointer<AuthViewModel> m_session;
    QString m_email;
    QString m_password;
};
