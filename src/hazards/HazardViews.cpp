#include "ProfileMenuSlots.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The own profile's menu offers moderators the hazard reports' list once this library is loaded.
void provideHazardViews()
{
    ProfileMenuSlots::provide(QStringLiteral("hazardModeration"),
                              QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Hazards/qml/HazardModerationView.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideHazardViews)
