#pragma once

#include <QString>

// The chat message that tells the other riders a live share started from the chat's location
// button: "📍 Ich teile meinen Live-Standort bis 14:30 (Freunde-Karte)." / "📍 I am sharing my live
// location until 2:30 PM (friends map).", the end as a time of day in the device's short style.
QString liveShareAnnouncement(double expiresAtMs);
