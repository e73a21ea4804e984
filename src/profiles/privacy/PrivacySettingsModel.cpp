/*
 * Holds the choices of the privacy screen and writes them to the backend along two paths. The
 * follow list and chat request choices change locally and are sent together by save(), whereas the
 * email setting is sent as soon as it is switched. Setters signal only real changes. Failures
 * become an error message or an unknown email state, and the coroutines test a QPointer after
 * waiting, as the screen may have closed.
 */
#include "PrivacySettingsModel.h"

#include "Platform.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentRepository.h"
#include "text/FeatureText.h"

#include <QPointer>

PrivacySettingsModel::PrivacySettingsModel(QObject *parent) : QObject(parent) {}

void PrivacySettingsModel::setUid(const QString &uid)
{
    // The first non-empty uid stays for the object's lifetime, so save() cannot end up writing to
    // a different rider.
    if (!m_uid.isEmpty() || uid.isEmpty())
        return;
    m_uid = uid;
    Q_EMIT uidChanged();
    // The choices start from the record as the session holds it; the screen does not follow later
    // changes of it while it is open.
    const std::optional<User> &user = Platform::current().shared<AuthViewModel>().currentUser();
    // A record of another rider is not used; the choices then keep their initial values.
    if (user && user->uid == uid) {
        m_followListVisibility = user->followListVisibility;
        m_chatRequestsPrivacy = user->chatRequestsPrivacy;
        Q_EMIT choicesChanged();
    }
}

void PrivacySettingsModel::setFollowListVisibility(const QString &value)
{
    if (m_followListVisibility == value)
        return;
    m_followListVisibility = value;
    Q_EMIT choicesChanged();
}

void PrivacySettingsModel::setChatRequestsPrivacy(const QString &value)
{
    if (m_chatRequestsPrivacy == value)
        return;
    m_chatRequestsPrivacy = value;
    Q_EMIT choicesChanged();
}

void PrivacySettingsModel::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    Q_EMIT isSavingChanged();
}

void PrivacySettingsModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void PrivacySettingsModel::setEmailUpdatesState(bool known, bool enabled)
{
    // Both values are compared, since learning that updates are off changes only `known`, and the
    // screen must still hear of it.
    if (m_emailUpdatesKnown == known && m_emailUpdates == enabled)
        return;
    m_emailUpdatesKnown = known;
    m_emailUpdates = enabled;
    Q_EMIT emailUpdatesChanged();
}

QCoro::Task<> PrivacySettingsModel::loadEmailUpdates()
{
    QPointer<PrivacySettingsModel> self(this);
    std::optional<bool> enabled;
    try {
        enabled = (co_await LegalConsentRepository::fetch()).emailUpdates;
    } catch (...) {
    }
    // A failed fetch leaves `enabled` empty, which is published as unknown and off, so it differs
    // from a stored "off".
    if (self)
        self->setEmailUpdatesState(enabled.has_value(), enabled.value_or(false));
}

QCoro::Task<> PrivacySettingsModel::setEmailUpdates(bool enabled)
{
    // Shown at once, before the backend answers. If sending true fails, the catch block shows
    // false again along with the message.
    setEmailUpdatesState(true, enabled);
    QPointer<PrivacySettingsModel> self(this);
    try {
        co_await LegalConsentRepository::setEmailUpdates(enabled);
    } catch (...) {
        if (!self)
            co_return;
        self->setEmailUpdatesState(true, !enabled);
        self->setErrorMessage(featureText(QStringLiteral("Die E-Mail-Einstellung konnte nicht gespeichert werden."),
                                          QStringLiteral("The email setting could not be saved.")));
    }
}

QCoro::Task<> PrivacySettingsModel::save()
{
    // Blocks a second save while one is running.
    if (m_isSaving)
        co_return;
    setSaving(true);
    // Clears the message of an earlier attempt, so it does not stand beside the new one.
    setErrorMessage(QString());
    QPointer<PrivacySettingsModel> self(this);
    bool succeeded = false;
    try {
        // The temporary repository lives until the end of this full expression, which includes the
        // wait.
        co_await AuthRepository().updatePrivacySettings(m_uid, m_followListVisibility, m_chatRequestsPrivacy);
        succeeded = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (succeeded) {
        // Emitted while isSaving is still true; the flag falls only after the outcome is
        // published.
        Q_EMIT self->saved();
    } else {
        self->setErrorMessage(localizedString(QStringLiteral(
            "Die Einstellungen konnten nicht gespeichert werden. Bitte prüfe deine Verbindung und versuche es erneut.")));
    }
    self->setSaving(false);
}

void PrivacySettingsModel::startLoadEmailUpdates()
{
    // The task handle can be dropped, as the coroutine is already running and reports through the
    // properties.
    loadEmailUpdates();
}

void PrivacySettingsModel::startSetEmailUpdates(bool enabled)
{
    setEmailUpdates(enabled);
}

void PrivacySettingsModel::startSave()
{
    save();
}

#include "moc_PrivacySettingsModel.cpp"
