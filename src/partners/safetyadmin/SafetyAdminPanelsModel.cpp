/*
 * Runs the administrator's partner and enablement panels: it turns button presses into server
 * calls and the answers into properties for QML. Each action is packed as a
 * SafetyViewModel::Action and handed to the view model through perform(), except the search
 * rebuild, which the view model starts itself. Actions hold the model by a QPointer and test it
 * again after a suspension before they touch it, since the panel may be gone by then. Changes to
 * partners are followed by a fresh load of the list, so the rows show the server's state.
 */
#include "SafetyAdminPanelsModel.h"

#include "PartnersError.h"
#include "applications/OneTimeKey.h"
#include "applications/PartnerApplication.h"
#include "engine/SafetyAnswerReaders.h"
#include "engine/SafetyStatusLabels.h"

#include "Platform.h"
#include "device/Settings.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

namespace {

// Loading and saving use these same keys, so what was read goes back under the same name; the
// server refuses a save that lacks one.
const QString enabledKey = QStringLiteral("enabled");
const QString automaticKey = QStringLiteral("autoDetectionEnabled");
const QString devicesKey = QStringLiteral("deviceTestsAccepted");
const QString privacyKey = QStringLiteral("privacyReviewAccepted");
const QString storesKey = QStringLiteral("storeReviewAccepted");
const QString privacyUrlKey = QStringLiteral("privacyUrl");
const QString termsUrlKey = QStringLiteral("termsUrl");

// A missing field reads as empty text, so an incomplete record still gives a row.
QString recordText(const QVariantMap &record, const QString &key)
{
    return str(record, key).value_or(QString());
}

// The requests of the panels' actions, built outside the coroutines that send them (g++ 12 rejects
// braced maps of literals inside a coroutine).
QVariantMap registrationRequest(const QString &name, const QString &website, const QString &privacyUrl, const QString &email)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("website"), website},
            {QStringLiteral("privacyUrl"), privacyUrl},
            {QStringLiteral("developerEmail"), email}};
}

// Shared by approval and revocation; approval adds its confirmation to the map afterwards.
QVariantMap decisionRequest(const QString &partnerId, const QString &action)
{
    return {{QStringLiteral("partnerId"), partnerId}, {QStringLiteral("action"), action}};
}

} // namespace

SafetyAdminPanelsModel::SafetyAdminPanelsModel(QObject *parent) : QObject(parent) {}

void SafetyAdminPanelsModel::setVm(SafetyViewModel *vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    Q_EMIT vmChanged();
}

// Builds the rows anew on each read from the records of the last load. Only the id, name, status
// and website reach QML.
QVariantList SafetyAdminPanelsModel::partnerRows() const
{
    QVariantList rows;
    for (const QVariant &entry : m_partners) {
        const QVariantMap record = entry.toMap();
        const QString id = recordText(record, QStringLiteral("id"));
        rows.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), recordText(record, QStringLiteral("name"))},
            {QStringLiteral("statusLine"), id + QStringLiteral(" · ") + featureStatus(recordText(record, QStringLiteral("status")))},
            {QStringLiteral("website"), recordText(record, QStringLiteral("website"))}});
    }
    return rows;
}

bool SafetyAdminPanelsModel::registrationReady() const
{
    // Compared exactly, as typed: the server does the same.
    return !m_name.isEmpty() && m_website.startsWith(QLatin1String("https://"))
        && m_privacyURL.startsWith(QLatin1String("https://")) && m_email.contains(u'@');
}

// Signals only a real change, so a two-way binding that writes the same value back doesn't go
// round again.
void SafetyAdminPanelsModel::setReviewed(bool reviewed)
{
    if (m_reviewed == reviewed)
        return;
    m_reviewed = reviewed;
    Q_EMIT reviewedChanged();
}

QString SafetyAdminPanelsModel::operatorDomain() const
{
    const QString domain = Platform::current().settings().text(operatorDomainKey).value_or(QString());
    // A setting stored as empty text falls back to the default just as a missing one does.
    return domain.isEmpty() ? defaultOperatorDomain : domain;
}

// Without a view model the action is dropped and nothing is sent. Nothing here uses the model
// after the wait, so it may be destroyed meanwhile.
QCoro::Task<> SafetyAdminPanelsModel::perform(SafetyViewModel::Action action)
{
    const QPointer<SafetyViewModel> vm = m_vm;
    if (vm)
        co_await vm->perform(std::move(action));
}

QCoro::Task<> SafetyAdminPanelsModel::togglePartners()
{
    // Flipped before the test, so only opening loads. Closing keeps the last list, which shows
    // until the next answer replaces it.
    m_partnerExpanded = !m_partnerExpanded;
    Q_EMIT partnerExpandedChanged();
    if (!m_partnerExpanded)
        co_return;
    SafetyViewModel::Action load = [self = Self(this)]() { return loadPartnersOn(self); };
    co_await perform(std::move(load));
}

QCoro::Task<> SafetyAdminPanelsModel::toggleSafety()
{
    m_safetyExpanded = !m_safetyExpanded;
    Q_EMIT safetyExpandedChanged();
    if (!m_safetyExpanded)
        co_return;
    // A new opening must read the settings again before it may save them.
    setSettingsLoaded(false);
    SafetyViewModel::Action load = [self = Self(this)]() { return loadSettingsOn(self); };
    co_await perform(std::move(load));
}

// Static, with the pointer passed by value, so the coroutine depends neither on the model nor on
// the lambda that started it. If the call throws, the old list stays.
QCoro::Task<> SafetyAdminPanelsModel::loadPartnersOn(Self self)
{
    const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getSafetyPartners"), {});
    if (!self)
        co_return;
    // The leading :: is needed: inside the class, the plain name would find the member
    // partnerRecords().
    self->m_partners = ::partnerRecords(answer);
    Q_EMIT self->partnersChanged();
}

// Checks the whole answer before it assigns the first field, so a malformed one leaves the shown
// values untouched and saving locked.
QCoro::Task<> SafetyAdminPanelsModel::loadSettingsOn(Self self)
{
    const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getSafetyAdminSettings"), {});
    if (!self)
        co_return;
    // A switch the answer leaves out would read as off while the server may apply it on: saved
    // back, that would switch fall detection off for every rider. Such an answer loads nothing.
    if (answer.value(QStringLiteral("settings")).typeId() != QMetaType::QVariantMap)
        throw PartnersError::malformedAnswer();
    const QVariantMap settings = featureRecord(answer, QStringLiteral("settings"));
    for (const QString &key : {enabledKey, automaticKey, devicesKey, privacyKey, storesKey}) {
        if (settings.value(key).typeId() != QMetaType::Bool)
            throw PartnersError::malformedAnswer();
    }
    // Assigned directly rather than through the setters, so that one settingsChanged covers all
    // seven values.
    self->m_enabled = settings.value(enabledKey).toBool();
    self->m_automatic = settings.value(automaticKey).toBool();
    self->m_devices = settings.value(devicesKey).toBool();
    self->m_privacy = settings.value(privacyKey).toBool();
    self->m_stores = settings.value(storesKey).toBool();
    // Unlike the switches, a missing address isn't an error and loads as empty.
    self->m_servicePrivacyURL = recordText(settings, privacyUrlKey);
    self->m_serviceTermsURL = recordText(settings, termsUrlKey);
    Q_EMIT self->settingsChanged();
    // Set last, so saving opens only once the loaded values are in place.
    self->setSettingsLoaded(true);
}

QCoro::Task<> SafetyAdminPanelsModel::registerPartner()
{
    if (!registrationReady())
        co_return;
    // This lambda is itself a coroutine and its captures live in the lambda object, so the view
    // model must keep the action until it has finished. The form is read when the action runs, not
    // when the button is pressed.
    SafetyViewModel::Action action = [self = Self(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await SafetyViewModel::call(QStringLiteral("registerSafetyPartner"),
                                       registrationRequest(self->m_name, self->m_website, self->m_privacyURL, self->m_email));
        co_await loadPartnersOn(self);
        // Only the name is cleared. That alone makes registrationReady() false, so a second press
        // doesn't register the same partner again.
        if (self)
            self->setName(QString());
    };
    co_await perform(std::move(action));
}

QCoro::Task<> SafetyAdminPanelsModel::approve(QString partnerId)
{
    // An approval without the confirmation is never sent; the server would refuse it as well.
    if (!m_reviewed)
        co_return;
    SafetyViewModel::Action action = [self = Self(this), partnerId]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QVariantMap request = decisionRequest(partnerId, QStringLiteral("approve"));
        request.insert(QStringLiteral("reviewAccepted"), self->m_reviewed);
        const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("reviewSafetyPartner"), request);
        if (!self)
            co_return;
        // Kept before the list is loaded again: the server gives the plain key only in this
        // answer, and a failing reload would otherwise lose it.
        self->setOneTimeKey(OneTimeKey::text(recordText(answer, QStringLiteral("partnerId")), recordText(answer, QStringLiteral("apiKey"))));
        co_await loadPartnersOn(self);
        // Each approval needs its own confirmation, so the tick is taken back after a successful
        // one.
        if (self)
            self->setReviewed(false);
    };
    co_await perform(std::move(action));
}

QCoro::Task<> SafetyAdminPanelsModel::revoke(QString partnerId)
{
    // Needs nothing from the model, so the revocation is sent even if the panel has gone;
    // loadPartnersOn does its own test.
    SafetyViewModel::Action action = [self = Self(this), partnerId]() -> QCoro::Task<> {
        co_await SafetyViewModel::call(QStringLiteral("reviewSafetyPartner"), decisionRequest(partnerId, QStringLiteral("revoke")));
        co_await loadPartnersOn(self);
    };
    co_await perform(std::move(action));
}

QVariantMap SafetyAdminPanelsModel::settingsRequest() const
{
    return {{enabledKey, m_enabled},
            {automaticKey, m_automatic},
            {devicesKey, m_devices},
            {privacyKey, m_privacy},
            {storesKey, m_stores},
            {privacyUrlKey, m_servicePrivacyURL},
            {termsUrlKey, m_serviceTermsURL}};
}

QCoro::Task<> SafetyAdminPanelsModel::saveSettings()
{
    // Before a load the fields hold only their initial off and empty values, and saving those
    // would switch the features off.
    if (!m_settingsLoaded)
        co_return;
    // The view model is captured on its own because the message comes after the wait, when either
    // object may be gone.
    SafetyViewModel::Action action = [self = Self(this), vm = m_vm]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await SafetyViewModel::call(QStringLiteral("saveSafetyAdminSettings"), self->settingsRequest());
        if (vm)
            vm->announce(featureText(QStringLiteral("Sicherheitsfreigabe gespeichert."), QStringLiteral("Safety settings saved.")));
    };
    co_await perform(std::move(action));
}

void SafetyAdminPanelsModel::startRebuildSearch()
{
    if (m_vm)
        m_vm->rebuildSearch();
}

// Forgets the key even when there was nothing to copy.
void SafetyAdminPanelsModel::copyKeyAndClose()
{
    if (m_oneTimeKey)
        OneTimeKey::copyLocally(*m_oneTimeKey);
    setOneTimeKey(std::nullopt);
}

void SafetyAdminPanelsModel::closeKey()
{
    setOneTimeKey(std::nullopt);
}

// The four form setters share this and its signal, which also makes QML read registrationReady
// again.
void SafetyAdminPanelsModel::setForm(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT formChanged();
}

void SafetyAdminPanelsModel::setSettingsLoaded(bool loaded)
{
    if (m_settingsLoaded == loaded)
        return;
    m_settingsLoaded = loaded;
    Q_EMIT settingsLoadedChanged();
}

// No key and an empty key are different values here, so the change from one to the other is
// signalled too; hasOneTimeKey depends on that.
void SafetyAdminPanelsModel::setOneTimeKey(std::optional<QString> key)
{
    if (m_oneTimeKey == key)
        return;
    m_oneTimeKey = std::move(key);
    Q_EMIT oneTimeKeyChanged();
}

#include "moc_SafetyAdminPanelsModel.cpp"
