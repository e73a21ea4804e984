#include "FeedViewSlots.h"

#include "components/ScreenTypes.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The feed hosts another rider's profile (with the screens it opens), the follow capsule of its
// post cards and the privacy settings of the own follower lists once this library is loaded.
void provideProfileViews()
{
    FeedViewSlots::provide(QStringLiteral("profile"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/ProfileStack.qml")));
    FeedViewSlots::provide(QStringLiteral("followPill"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/FeedFollowPill.qml")));
    FeedViewSlots::provide(QStringLiteral("privacySettings"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/PrivacySettingsView.qml")));
    // The own videos' grid opens a video's detail.
    ScreenTypes::announce(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Media/shorts/qml/OwnVideoDetailView.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideProfileViews)
