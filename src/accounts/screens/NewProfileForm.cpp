#include "NewProfileForm.h"

#include "BirthDates.h"

#include "session/AuthViewModel.h"

#include "Platform.h"
#include "core/Clock.h"
#include "device/DeviceLocale.h"

#include <QList>

#include <algorithm>

namespace {

// The forms whose sheets are open, oldest first. The session holds one username check for all of
// them; it belongs to the newest.
QList<NewProfileForm *> &openForms()
{
    static QList<NewProfileForm *> forms;
    return forms;
}

} // namespace

NewProfileForm::NewProfileForm(QObject *parent)
    : QObject(parent)
    , m_session(&Platform::current().shared<AuthViewModel>())
    , m_latestBirthDate(QDateTime::fromMSecsSinceEpoch(Platform::current().clock().nowMs()))
    , m_birthDate(BirthDates::defaultFor(m_latestBirthDate.toMSecsSinceEpoch()))
{
    connect(m_session, &AuthViewModel::usernameAvailabilityChanged, this, &NewProfileForm::canSubmitChanged);
}

NewProfileForm::~NewProfileForm()
{
    openForms().removeOne(this);
    if (!m_checking || !m_session)
        return;
    // The sheet went away: its check must not publish into the next sheet.
    m_session->cancelUsernameCheck();
    // A sheet still open beneath (the registration under the Google completion) gets the hint of
    // its own name back, and with it its button.
    if (!openForms().isEmpty())
        m_session->startUsernameCheck(openForms().last()->m_username);
}

void NewProfileForm::componentComplete()
{
    m_checking = true;
    openForms().append(this);
    if (m_session)
        m_session->startUsernameCheck(m_username);
}

void NewProfileForm::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    Q_EMIT usernameChanged();
    if (m_checking && m_session)
        m_session->startUsernameCheck(m_username);
}

void NewProfileForm::setSelectedCategories(const QStringList &categories)
{
    if (m_selectedCategories == categories)
        return;
    m_selectedCategories = categories;
    Q_EMIT selectedCategoriesChanged();
    Q_EMIT canSubmitChanged();
}

void NewProfileForm::setBirthDate(const QDateTime &birthDate)
{
    if (!birthDate.isValid())
        return;
    const QDateTime bounded = std::min(birthDate, m_latestBirthDate);
    if (m_birthDate == bounded)
        return;
    m_birthDate = bounded;
    Q_EMIT birthDateChanged();
}

QString NewProfileForm::birthDateText() const
{
    return BirthDates::displayText(m_birthDate, Platform::current().locale().languageCode());
}

void NewProfileForm::setBirthDay(int year, int month, int day)
{
    setBirthDate(BirthDates::withDay(m_birthDate, year, month, day));
}

qint64 NewProfileForm::birthDateEpochDay() const
{
    return BirthDates::epochDayOf(m_birthDate);
}

#include "moc_NewProfileForm.cpp"
