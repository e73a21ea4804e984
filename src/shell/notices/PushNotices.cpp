/*
 * Builds a list entry from a push's payload and hands it to the device's notification centre.
 * noticeOf() sorts pushes into those about an incident and all others, and the identifier it picks
 * decides whether a later push can replace or withdraw the entry. Adding runs as a coroutine
 * nobody waits for.
 */
#include "PushNotices.h"

#include "PushPayload.h"

#include "Platform.h"
#include "device/Notifications.h"
#include "text/FeatureText.h"

#include <QUuid>

#include <qcorotask.h>

namespace {

// Adding and withdrawing both build the identifier here, so they agree: incident "42" gives
// "incident-42" for its countdown and its alert alike.
QString incidentNoticeId(const QString &incidentId)
{
    return QStringLiteral("incident-") + incidentId;
}

LocalNotification noticeOf(const QVariantMap &userInfo)
{
    const PushPayload payload(userInfo);
    LocalNotification notice;
    // The whole payload travels with the entry, because later steps read the incident back from
    // it.
    notice.userInfo = userInfo;
    if (const auto incident = payload.incidentId()) {
        notice.identifier = incidentNoticeId(*incident);
        notice.title = QStringLiteral("QuillMere SOS");
        notice.body = payload.type() == PushPayload::safetyCountdownType
            ? featureText(QStringLiteral("Ein SOS-Countdown läuft – du bist Notfallkontakt."),
                          QStringLiteral("An SOS countdown is running – you are an emergency contact."))
            : featureText(QStringLiteral("Eine Sicherheitsmeldung an dich – tippe, um sie zu öffnen."),
                          QStringLiteral("A safety alert for you – tap to open it."));
        return notice;
    }
    // Without an incident there is nothing to group by: a fresh id gives each such push an entry
    // of its own.
    notice.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    notice.title = QStringLiteral("QuillMere");
    notice.body = featureText(QStringLiteral("Neue Mitteilung – tippe, um sie zu öffnen."),
                              QStringLiteral("New notification – tap to open it."));
    return notice;
}

// Showing it is a courtesy of the device: a refusal (no permission) leaves the push handled as it was.
QCoro::Task<> addNotice(LocalNotification notice)
{
    try {
        co_await Platform::current().notifications().add(std::move(notice));
    } catch (...) {
    }
}

} // namespace

void showPushInDeviceList(const QVariantMap &userInfo)
{
    addNotice(noticeOf(userInfo));
}

void withdrawIncidentNotice(const QString &incidentId)
{
    Platform::current().notifications().removeDelivered({incidentNoticeId(incidentId)});
}

bool noticeStaysAfterTap(const QVariantMap &userInfo)
{
    return PushPayload(userInfo).incidentId().has_value();
}
