/*
 * Loads the partner records, sends review decisions and link requests, and publishes the results
 * through properties with change signals. The public operations wrap the model in a QPointer and
 * hand it to static coroutines, which check it after each wait because the model may have been
 * destroyed meanwhile. Decisions and link requests share callThenReload(), where an Outcome turns
 * the answer into model state before the list is read again. The screen names records by id, and
 * find() maps an id back to the loaded record.
 */
#include "PartnerApplicationsModel.h"

#include "OneTimeKey.h"
#include "PartnersError.h"
#include "engine/SafetyViewModel.h"

#include "Platform.h"
#include "device/Settings.h"
#include "device/UrlOpener.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/WebAddress.h"

namespace {

const QString partnerIdKey = QStringLiteral("partnerId");

// The records of a "getSafetyPartners" answer, each kept whole.
QList<PartnerApplication> partnersOf(const QVariantMap &answer)
{
    QList<PartnerApplication> records;
    for (const QVariant &entry : partnerRecords(answer))
        records.append({entry.toMap()});
    return records;
}

QString reviewedText(const PartnerApplication &application, const QString &action)
{
    // Tested before the plain approval, since only a website application's text announces the
    // mail.
    if (action == QLatin1String("approve") && application.isWebsiteApplication()) {
        return featureText(QStringLiteral("Freigegeben. Der Abruflink geht per E-Mail an den Entwickler."),
                           QStringLiteral("Approved. The retrieval link is emailed to the developer."));
    }
    if (action == QLatin1String("approve"))
        return featureText(QStringLiteral("Freigegeben."), QStringLiteral("Approved."));
    if (action == QLatin1String("reject"))
        return featureText(QStringLiteral("Antrag abgelehnt."), QStringLiteral("Application declined."));
    return featureText(QStringLiteral("Zugang gesperrt."), QStringLiteral("Access revoked."));
}

// The request of one review decision, built outside the coroutine that sends it (g++ 12 rejects
// braced maps of literals inside a coroutine).
QVariantMap reviewRequest(const QString &partnerId, const QString &action)
{
    QVariantMap request{{partnerIdKey, partnerId}, {QStringLiteral("action"), action}};
    // The approval always confirms the review; a website application's key goes out by mail only.
    if (action == QLatin1String("approve")) {
        request.insert(QStringLiteral("reviewAccepted"), true);
        request.insert(QStringLiteral("deliveryOnly"), true);
    }
    return request;
}

QVariantMap partnerRequest(const QString &partnerId)
{
    return {{partnerIdKey, partnerId}};
}

// A status outside these four matches no filter, so its record gets no card; a filter outside 0 to
// 2 gives an empty list.
bool inFilter(const QString &status, int filter)
{
    switch (filter) {
    case 0:
        return status == QLatin1String("PENDING");
    case 1:
        return status == QLatin1String("APPROVED");
    case 2:
        return status == QLatin1String("REJECTED") || status == QLatin1String("REVOKED");
    default:
        return false;
    }
}

} // namespace

PartnerApplicationsModel::PartnerApplicationsModel(QObject *parent) : QObject(parent) {}

// This is no coroutine itself: it only swaps the raw this for a guarded pointer, so that nothing
// running across a wait depends on this.
QCoro::Task<> PartnerApplicationsModel::load()
{
    return loadOn(Self(this));
}

QCoro::Task<> PartnerApplicationsModel::loadOn(Self self)
{
    // callThenReload() emits signals just before it comes here, and a slot may have destroyed the
    // model, so the pointer is checked before its first use too.
    if (!self)
        co_return;
    // The last error and info are left alone, because this also runs as the reload after a
    // decision, whose message has to survive it.
    self->setBusy(true);
    try {
        const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getSafetyPartners"), {});
        if (!self)
            co_return;
        self->m_partners = partnersOf(answer);
        // The revision grows before the signal, since bindings read it when partnersChanged
        // arrives. It grows even when the new list equals the old one.
        ++self->m_revision;
        Q_EMIT self->partnersChanged();
    } catch (...) {
        // A failed load keeps the previous records and revision; only the error changes.
        if (!self)
            co_return;
        self->setError(describePartnersFailure(std::current_exception()));
    }
    self->setBusy(false);
}

QCoro::Task<> PartnerApplicationsModel::review(PartnerApplication application, QString action)
{
    return reviewOn(Self(this), std::move(application), std::move(action));
}

QCoro::Task<> PartnerApplicationsModel::reviewOn(Self self, PartnerApplication application, QString action)
{
    const QString partnerId = application.id();
    // The lambda holds its own copies, so the message describes the record as it was when the
    // decision was sent, whatever the list contains when the answer arrives.
    Outcome outcome = [partnerId, application, action](PartnerApplicationsModel &model, const QVariantMap &answer) {
        // The answer alone decides about the key: without an "apiKey" text, a key already on the
        // model stays.
        if (const std::optional<QString> key = str(answer, QStringLiteral("apiKey")))
            model.setOneTimeKey(OneTimeKey::text(partnerId, *key));
        model.setInfo(reviewedText(application, action));
    };
    co_await callThenReload(self, QStringLiteral("reviewSafetyPartner"), reviewRequest(partnerId, action), std::move(outcome));
}

QCoro::Task<> PartnerApplicationsModel::resendMail(PartnerApplication application)
{
    return resendOn(Self(this), std::move(application));
}

QCoro::Task<> PartnerApplicationsModel::resendOn(Self self, PartnerApplication application)
{
    // The answer's content is not looked at; a call that returns without throwing counts as
    // success.
    Outcome outcome = [](PartnerApplicationsModel &model, const QVariantMap &) {
        model.setInfo(featureText(QStringLiteral("Neuer Abruflink wird per E-Mail an den Entwickler gesendet."),
                                  QStringLiteral("A new retrieval link is being emailed to the developer.")));
    };
    co_await callThenReload(self, QStringLiteral("reissueSafetyPartnerAccessEmail"), partnerRequest(application.id()),
                            std::move(outcome));
}

QCoro::Task<> PartnerApplicationsModel::callThenReload(Self self, QString function, QVariantMap request, Outcome outcome)
{
    if (!self)
        co_return;
    self->setBusy(true);
    // Old messages go before the call, so that one left by an earlier action isn't taken for the
    // result of this one.
    self->setError(std::nullopt);
    self->setInfo(std::nullopt);
    try {
        const QVariantMap answer = co_await SafetyViewModel::call(function, request);
        if (!self)
            co_return;
        // The outcome runs inside the try, so an exception it throws ends in the error text like a
        // failed call.
        outcome(*self, answer);
    } catch (...) {
        if (!self)
            co_return;
        self->setError(describePartnersFailure(std::current_exception()));
    }
    // loadOn() switches busy on again, so one decision on an idle model emits busyChanged four
    // times: on and off for the call, on and off for the reload.
    self->setBusy(false);
    // Whatever happened, the list shows the server's state afterwards.
    co_await loadOn(self);
}

QVariantList PartnerApplicationsModel::visible(int filter) const
{
    // The host is read once per call, so all cards of one list share it and a changed setting
    // takes effect the next time the cards are built.
    const QString host = Platform::current().settings().text(thumbnailHostKey).value_or(defaultThumbnailHost);
    QVariantList cards;
    for (const PartnerApplication &application : m_partners) {
        if (inFilter(application.status(), filter))
            cards.append(application.card(host));
    }
    return cards;
}

QString PartnerApplicationsModel::confirmTitle(const QString &id, const QString &action) const
{
    return find(id).confirmTitle(action);
}

QString PartnerApplicationsModel::confirmMessage(const QString &id, const QString &action) const
{
    return find(id).confirmMessage(action);
}

void PartnerApplicationsModel::startReview(const QString &id, const QString &action)
{
    // The task is not awaited. A QCoro coroutine runs on without its task object, and the result
    // reaches the screen through the properties.
    review(find(id), action);
}

void PartnerApplicationsModel::startResendMail(const QString &id)
{
    resendMail(find(id));
}

bool PartnerApplicationsModel::openLink(const QString &address) const
{
    const std::optional<QUrl> url = webAddress(address);
    // The check on url must stand first, because the right side dereferences it.
    return url && Platform::current().urlOpener().open(*url);
}

void PartnerApplicationsModel::copyOneTimeKey()
{
    // The copy has to come before the reset, which clears the text it reads.
    if (m_oneTimeKey)
        OneTimeKey::copyLocally(*m_oneTimeKey);
    setOneTimeKey(std::nullopt);
}

PartnerApplication PartnerApplicationsModel::find(const QString &id) const
{
    for (const PartnerApplication &application : m_partners) {
        if (application.id() == id)
            return application;
    }
    // An id that is no longer listed, for instance after a reload, gives a record holding nothing
    // else. A decision on it can still be sent, but it reads as "PENDING" and as no website
    // application, which also selects the texts shown. Among duplicate ids the first record wins.
    return {{{QStringLiteral("id"), id}}};
}

void PartnerApplicationsModel::setBusy(bool busy)
{
    // An unchanged value emits nothing, which spares bindings a needless update. The setters below
    // work alike, and all store the value before the signal so that slots read the new one.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PartnerApplicationsModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void PartnerApplicationsModel::setInfo(std::optional<QString> info)
{
    if (m_info == info)
        return;
    m_info = std::move(info);
    Q_EMIT infoChanged();
}

void PartnerApplicationsModel::setOneTimeKey(std::optional<QString> key)
{
    if (m_oneTimeKey == key)
        return;
    // A newer key replaces one that was not copied or dismissed yet, and none drops the model's
    // copy.
    m_oneTimeKey = std::move(key);
    Q_EMIT oneTimeKeyChanged();
}

#include "moc_PartnerApplicationsModel.cpp"
