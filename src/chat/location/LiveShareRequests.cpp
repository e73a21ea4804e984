#include "LiveShareRequests.h"

#include "sensors/LocationRecord.h"

QVariantMap liveShareStart(const LocationFix &fix, int minutes)
{
    QVariantMap request = liveShareUpdate(fix);
    request.insert(QStringLiteral("durationMinutes"), minutes);
    return request;
}

QVariantMap liveShareUpdate(const LocationFix &fix)
{
    return {{QStringLiteral("location"), locationRecord(fix)}};
}
