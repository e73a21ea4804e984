/*
 * Passes a trimmed copy of the typed address to the shared session, leaving the field itself
 * unchanged.
 */
#include "PasswordResetForm.h"

#include "session/AuthViewModel.h"

#include "Platform.h"

PasswordResetForm::PasswordResetForm(QObject *parent)
    : QObject(parent), m_session(&Platform::current().shared<AuthViewModel>())
{
}

PasswordResetForm::~PasswordResetForm()
{
    // The session is shared between sheets, so a message left there would show up in the next one.
    if (m_session)
        m_session->setPasswordResetMessage({});
}

void PasswordResetForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void PasswordResetForm::submit()
{
    if (canSubmit() && m_session)
        m_session->startPasswordReset(m_email.trimmed());
}

#include "moc_PasswordResetForm.cpp"
