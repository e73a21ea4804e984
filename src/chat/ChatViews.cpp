#include "ChatViewSlots.h"
#include "FeedViewSlots.h"
#include "ProfileMenuSlots.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The feed's header holds the messages button, the feed, a profile and a chat notification open
// the one-to-one chat, and the own profile's menu opens the chat list, once this library is loaded;
// the chat list opens the group screens.
void provideChatViews()
{
    ChatViewSlots::provide(QStringLiteral("groupChat"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/groups/qml/GroupChatView.qml")));
    ChatViewSlots::provide(QStringLiteral("newGroup"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/groups/qml/NewGroupView.qml")));
    ProfileMenuSlots::provide(QStringLiteral("chatList"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatStack.qml")));
    FeedViewSlots::provide(QStringLiteral("chatEntry"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatEntryButton.qml")));
    FeedViewSlots::provide(QStringLiteral("chat"), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatStack.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideChatViews)
