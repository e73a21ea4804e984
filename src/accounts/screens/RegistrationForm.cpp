/*
 * Collects e-mail and password on top of the base form's entries and registers the account through
 * the shared session. The base announces changes of username availability and categories, so the
 * setters here announce canSubmit only for their own fields.
 */
#include "RegistrationForm.h"

#include "FormText.h"

#include "session/AuthViewModel.h"
#include "text/Graphemes.h"

RegistrationForm::RegistrationForm(QObject *parent) : NewProfileForm(parent)
{
}

void RegistrationForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT canSubmitChanged();
}

void RegistrationForm::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT canSubmitChanged();
}

bool RegistrationForm::canSubmit() const
{
    // The session is tested first because the later conditions read from it. With everything else
    // filled in, a password of five characters blocks the form and one of six lets it through.
    return session() && session()->usernameAvailability() == UsernameAvailability::Available && !m_email.isEmpty()
        && Graphemes::count(m_password) >= minimumPasswordLength && !selectedCategories().isEmpty();
}

void RegistrationForm::submit()
{
    if (!canSubmit() || session()->isLoading())
        return;
    registerAccount(m_email, m_password, username(), birthDateEpochDay(), selectedCategories());
}

// Takes its arguments by value because the coroutine outlives the call to submit that started it.
QCoro::Task<> RegistrationForm::registerAccount(QString email, QString password, QString username,
                                                qint64 birthDateEpochDay, QStringList categories)
{
    QPointer<RegistrationForm> self(this);
    QPointer<AuthViewModel> session = this->session();
    co_await session->registerAccount(std::move(email), std::move(password), std::move(username), birthDateEpochDay,
                                      FormText::categoriesFromRaw(categories));
    // Without a current user the sheet stays open and keeps its entries.
    if (self && session && session->hasCurrentUser())
        Q_EMIT self->finished();
}

#include "moc_RegistrationForm.cpp"
