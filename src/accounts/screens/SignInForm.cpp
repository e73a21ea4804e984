/*
 * Holds the two sign-in texts and hands them to the AuthViewModel shared through the platform,
 * which runs the sign-in and keeps the loading state and the error text. Both ways in return
 * without effect while that session is loading or gone.
 */
#include "SignInForm.h"

#include "session/AuthViewModel.h"

#include "Platform.h"

#include <QWindow>

SignInForm::SignInForm(QObject *parent) : QObject(parent), m_session(&Platform::current().shared<AuthViewModel>())
{
}

void SignInForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    // Stored before the signals go out, so a handler that reads canSubmit already sees the new
    // text.
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT canSubmitChanged();
}

void SignInForm::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT canSubmitChanged();
}

void SignInForm::submit()
{
    if (!canSubmit() || !m_session || m_session->isLoading())
        return;
    m_session->startLogin(m_email, m_password);
}

void SignInForm::signInWithGoogle(QObject *window)
{
    if (!m_session || m_session->isLoading())
        return;
    const auto *shown = qobject_cast<QWindow *>(window);
    if (!shown || !shown->isVisible()) {
        // Plain German on every device, like the session's own fixed texts.
        m_session->setErrorMessage(
            QStringLiteral("Anmeldefenster konnte nicht geöffnet werden. Bitte starte die App neu."));
        return;
    }
    m_session->signInWithGoogle();
}

#include "moc_SignInForm.cpp"
