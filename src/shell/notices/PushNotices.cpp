#include "PushNotices.h"

#include "PushPayload.h"

#include "Platform.h"
#include "device/Notifications.h"
#include "text/FeatureText.h"

#include <QUuid>

#include <qcorotask.h>

namespace {

QString incidentNoticeId(const QString &incidentId)
{
    return QStringLiteral("incident-") + incidentId;
}

LocalNotification noticeOf(const QVariantMap &userInfo)
{
    const PushPayload payload(userInfo);
    LocalNotification notice;
    notice.userInfo = userInfo;
    if (const auto incident = payload.incidentId()) {
        notice.identifier = incidentNoticeId(*incident);
        notice.title = QStringLiteral("QuillMere SOS");
        notice.body = payload.type() == PushPayload::safetyCountdownType
            ? featureText(QStringLiteral("Jemand, der dich als Notfallkontakt angegeben hat, hat einen SOS-Countdown "
                                         "gestartet."),
                          QStringLiteral("Someone who named you as an emergency contact started an SOS countdown."))
            : featureText(QStringLiteral("Jemand, der dich als Notfallkontakt angegeben hat, braucht vielleicht Hilfe. "
                                         "Tippe, um die Meldung zu öffnen."),
                          QStringLiteral("Someone who named you as an emergency contact may need help. Tap to open "
                                         "the alert."));
        return notice;
    }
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
