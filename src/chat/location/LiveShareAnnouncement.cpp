#include "LiveShareAnnouncement.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/FeatureText.h"

#include <QDateTime>
#include <QLocale>

QString liveShareAnnouncement(double expiresAtMs)
{
    const QLocale locale(Platform::current().locale().isGerman() ? QLocale::German : QLocale::English);
    const QString until = locale.toString(QDateTime::fromMSecsSinceEpoch(qint64(expiresAtMs)).toLocalTime().time(), QLocale::ShortFormat);
    return featureText(QStringLiteral("📍 Ich teile meinen Live-Standort bis "), QStringLiteral("📍 I am sharing my live location until "))
        + until + featureText(QStringLiteral(" (Freunde-Karte)."), QStringLiteral(" (friends map)."));
}
