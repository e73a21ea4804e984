#include "SharedLocationOpener.h"

#include "engine/ReceivedAlertMapLink.h"

#include "Platform.h"
#include "device/UrlOpener.h"

bool SharedLocationOpener::open(double latitude, double longitude) const
{
    const QUrl link = receivedAlertMapLink({{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}},
                                           configuredMapsHost());
    return !link.isEmpty() && Platform::current().urlOpener().open(link);
}

#include "moc_SharedLocationOpener.cpp"
