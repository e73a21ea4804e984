/*
 * Adds the Google name offer to the base form and sends the finished profile through the shared
 * session. The base runs the username check, whose result gates submit; submit then starts a
 * coroutine that closes the sheet only once the session has a user.
 */
#include "GoogleProfileForm.h"

#include "FormText.h"

#include "session/AuthViewModel.h"

GoogleProfileForm::GoogleProfileForm(QObject *parent) : NewProfileForm(parent)
{
    // The offer depends on both the username field and the session's Google name, so a change of
    // either must announce it.
    connect(this, &NewProfileForm::usernameChanged, this, &GoogleProfileForm::offersGoogleNameChanged);
    if (AuthViewModel *session = this->session())
        connect(session, &AuthViewModel::googleProfileNameChanged, this, &GoogleProfileForm::offersGoogleNameChanged);
}

bool GoogleProfileForm::offersGoogleName() const
{
    return session() && !session()->googleProfileName().isEmpty() && username().isEmpty();
}

bool GoogleProfileForm::canSubmit() const
{
    return session() && session()->usernameAvailability() == UsernameAvailability::Available
        && !selectedCategories().isEmpty();
}

void GoogleProfileForm::adoptGoogleName()
{
    if (session())
        setUsername(session()->googleProfileName());
}

void GoogleProfileForm::submit()
{
    // canSubmit comes first because it also rules out a null session.
    if (!canSubmit() || session()->isLoading())
        return;
    complete(username(), birthDateEpochDay(), selectedCategories());
}

void GoogleProfileForm::cancel()
{
    if (AuthViewModel *session = this->session())
        session->cancelGoogleProfileCompletion();
    Q_EMIT finished();
}

QCoro::Task<> GoogleProfileForm::complete(QString username, qint64 birthDateEpochDay, QStringList categories)
{
    // The sheet or the session may be destroyed while the request is awaited; the guarded pointers
    // turn null then.
    QPointer<GoogleProfileForm> self(this);
    QPointer<AuthViewModel> session = this->session();
    co_await session->completeGoogleProfile(std::move(username), birthDateEpochDay,
                                            FormText::categoriesFromRaw(categories));
    if (self && session && session->hasCurrentUser())
        Q_EMIT self->finished();
}

#include "moc_GoogleProfileForm.cpp"
