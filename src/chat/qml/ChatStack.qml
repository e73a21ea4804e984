import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design
import Quillmere.FeedScreens

// The chat screens on a navigation stack of their own: the chat list (or, given `otherUid`, one
// chat) first, then the chats, profiles and group screens they open. Back from the first page asks
// the host to close it.
//
// (Without "pragma ComponentBehavior: Bound": the host makes it with initial properties, and Qt 6.4
// refuses bound components inside such a root.)
//
//     ChatStack { otherUid: rider; onCloseRequested: screen.chatUid = "" }
Item {
    id: root

    // The rider whose chat opens first; empty opens the chat list.
    property string otherUid

    signal closeRequested()

    function goBack() {
        if (stack.depth > 1)
            stack.pop();
        else
            root.closeRequested();
    }

    function openSlot(source, properties) {
        if (source.toString() !== "")
            stack.push(slotPage, { source: source, arguments: properties });
    }

    StackView {
        id: stack

        objectName: "chatStack"
        anchors.fill: parent
    }

    Component.onCompleted: {
        if (root.otherUid !== "")
            stack.push(chatPage, { otherUid: root.otherUid });
        else
            stack.push(listPage);
    }

    Component {
        id: listPage

        ChatListView {
            onBack: root.goBack()
            onChatRequested: uid => stack.push(chatPage, { otherUid: uid })
            onGroupRequested: groupId => root.openSlot(ChatViewSlots.view("groupChat"), { groupId: groupId })
            onNewGroupRequested: root.openSlot(ChatViewSlots.view("newGroup"), {})
        }
    }

    Component {
        id: chatPage

        ChatView {
            onBack: root.goBack()
            onProfileRequested: uid => root.openSlot(FeedViewSlots.view("profile"), { uid: uid })
        }
    }

    Component {
        id: slotPage

        Item {
            id: page

            property url source
            property var arguments: ({})

            QMContentLoader {
                id: loader

                anchors.fill: parent
                Component.onCompleted: ScreenTypes.whenLoaded(loader, page.source, () => loader.setSource(page.source, page.arguments))
                onFailed: root.goBack()
            }

            Connections {
                target: loader.item
                ignoreUnknownSignals: true

                function onCloseRequested() {
                    root.goBack();
                }

                function onBack() {
                    root.goBack();
                }

                // The form that made the group does not stay to make it again.
                function onGroupCreated(groupId: string) {
                    stack.replace(slotPage, { source: ChatViewSlots.view("groupChat"), arguments: { groupId: groupId } });
                }
            }
        }
    }
}
