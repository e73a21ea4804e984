#include "EndedIncidentNotices.h"

#include "PushNotices.h"
#include "PushPayload.h"

#include "engine/SafetyViewModel.h"
#include "engine/SignedInRider.h"

#include "Platform.h"
#include "device/Notifications.h"

#include <qcorotask.h>

namespace {

QCoro::Task<> withdrawIfEnded(QString incidentId, QString rider)
{
    bool ended = false;
    try {
        const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getReceivedSafetyAlertEnded"),
                                                                  {{QStringLiteral("incidentId"), incidentId}});
        const QVariant flag = answer.value(QStringLiteral("ended"));
        ended = flag.typeId() == QMetaType::Bool && flag.toBool();
    } catch (...) {
        // Not sure it is over (no connection, a refusal): the entry stays, its sheet says more.
        co_return;
    }
    // The list shown now is another rider's once the one asked for has signed out.
    if (!ended || !Platform::isInstalled() || signedInRiderId() != rider)
        co_return;
    withdrawIncidentNotice(incidentId);
}

} // namespace

void withdrawEndedIncidentNotices()
{
    const std::optional<QString> rider = signedInRiderId();
    if (!rider)
        return;
    for (const LocalNotification &notice : Platform::current().notifications().delivered()) {
        if (const std::optional<QString> incident = PushPayload(notice.userInfo).incidentId())
            withdrawIfEnded(*incident, *rider);
    }
}
