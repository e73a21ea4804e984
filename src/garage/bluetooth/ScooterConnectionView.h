#pragma once

#include <QUrl>

// The scooter connection screen, for the garage to host under its slot "scooterConnection":
//     GarageSlots::provide(QStringLiteral("scooterConnection"), scooterConnectionView());
// The screen takes no properties; it makes its own inspector and, when `canGoBack` is set, offers a
// back button that emits `back()`.
QUrl scooterConnectionView();
