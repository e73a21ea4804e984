#pragma once

#include <QUrl>

// The scooter connection screen; this library puts it in the garage's slot "scooterConnection" when
// it loads. The screen takes no properties; it makes its own inspector and, when `canGoBack` is set, offers a
// back button that emits `back()`.
QUrl scooterConnectionView();
