#include "ProfileMenuSlots.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The own profile's menu and screen open the community tools, and the administrator's menu the
// partner applications, once this library is loaded.
void providePartnerViews()
{
    ProfileMenuSlots::provide(QStringLiteral("communityTools"),
                              QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Partners/qml/CommunityToolsView.qml")));
    ProfileMenuSlots::provide(QStringLiteral("partnerApplications"),
                              QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Partners/qml/PartnerApplicationsView.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(providePartnerViews)
