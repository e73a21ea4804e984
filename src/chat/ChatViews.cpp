#include "FeedViewSlots.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The feed's header holds the messages button, and the feed, a profile and a chat notification
// open the one-to-one chat, once this library is loaded.
void provideChatViews()
{
    FeedViewSlots::provide(QStringLiteral("chatEntry"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatEntryButton.qml")));
    FeedViewSlots::provide(QStringLiteral("chat"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatStack.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideChatViews)
