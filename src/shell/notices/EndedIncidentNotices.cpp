#include "EndedIncidentNotices.h"

#include "PushNotices.h"
#include "PushPayload.h"

#include "engine/SafetyViewModel.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "device/Notifications.h"

#include <qcorotask.h>

namespace {

QString signedInAccountId()
{
    const std::optional<AuthAccount> account = Platform::current().backend().auth->currentAccount();
    return account ? account->uid : QString();
}

QCoro::Task<> withdrawIfEnded(QString incidentId, QString rider)
{
    bool ended = false;
    try {
        const QVariantMap answer = co_await SafetyViewModel::call(QStringLiteral("getReceivedSafetyAlertEnded"),
                                                                  {{QStringLiteral("incidentId"), incidentId}});
        const QVariant flag = answer.value(QStringLiteral("ended"));
        ended = flag.typeId() == QMetaType::Bool && flag.toBool();
    } catch (...) {
        co_return;
    }
    // The list shown now is another rider's once the one asked for has signed out.
    if (!ended || !Platform::isInstalled() || signedInAccountId() != rider)
        co_return;
    withdrawIncidentNotice(incidentId);
}

} // namespace

void withdrawEndedIncidentNotices()
{
    const QString rider = signedInAccountId();
    if (rider.isEmpty())
        return;
    for (const LocalNotification &notice : Platform::current().notifications().delivered()) {
        if (const std::optional<QString> incident = PushPayload(notice.userInfo).incidentId())
            withdrawIfEnded(*incident, rider);
    }
}
