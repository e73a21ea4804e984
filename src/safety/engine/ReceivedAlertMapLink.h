#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// The device setting that names the host of the maps application, which opens
// "https://<host>/?ll=<lat>,<lon>", and the host used while it is not set.
inline const QString mapsHostSettingKey = QStringLiteral("quillmere.mapsHost");
inline const QString defaultMapsHost = QStringLiteral("maps.google.com");

// The maps host from the device settings, or the default.
QString configuredMapsHost();

// The https address that shows a shared position in the maps application, built from a "location"
// record with numeric "latitude" and "longitude" (|latitude| <= 90, |longitude| <= 180). Each
// number is written in the shortest form that reads back as the same double. An empty URL when the
// position is missing, not numeric or out of range.
QUrl receivedAlertMapLink(const QVariantMap &location, const QString &host);
