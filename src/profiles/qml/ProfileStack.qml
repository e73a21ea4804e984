import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Profiles
import Quillmere.Shell

// Another rider's profile with the screens it opens on a navigation stack of its own: the follower
// and following lists, the profiles they lead to, the items of the media grid, and the chat and
// privacy screens once the app has them. Back from the first page asks the host to close it.
//
// (Without "pragma ComponentBehavior: Bound": the host makes it with initial properties, and Qt 6.4
// refuses bound components inside such a root.)
//
//     ProfileStack { uid: rider; onCloseRequested: screen.openUid = "" }
Item {
    id: root

    required property string uid

    signal closeRequested()

    readonly property url chatView: FeedViewSlots.view("chat")
    readonly property url privacyView: FeedViewSlots.view("privacySettings")

    function openProfile(uid: string) {
        stack.push(profilePage, { uid: uid });
    }

    StackView {
        id: stack

        objectName: "profileStack"
        anchors.fill: parent
    }

    Component.onCompleted: stack.push(profilePage, { uid: root.uid })

    Component {
        id: profilePage

        UserProfileView {
            chatAvailable: root.chatView.toString() !== ""
            onBack: stack.depth > 1 ? stack.pop() : root.closeRequested()
            onFollowListRequested: kind => stack.push(followPage, { ownerUid: uid, kind: kind })
            onChatRequested: stack.push(chatPage, { otherUid: uid })
            onItemRequested: (kind, itemId, authorUid) => stack.push(itemPage, { kind: kind, itemId: itemId, authorUid: authorUid })
        }
    }

    Component {
        id: followPage

        FollowListView {
            onBack: stack.pop()
            onProfileRequested: uid => root.openProfile(uid)
            onPrivacySettingsRequested: {
                // The privacy settings bring their own title bar.
                const page = stack.push(root.privacyView, { uid: ownerUid });
                if (page)
                    page.back.connect(() => stack.pop());
            }
        }
    }

    Component {
        id: itemPage

        Item {
            id: page

            property string kind
            property string itemId
            property string authorUid

            ContentDestinationView {
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: page.width
                kind: page.kind
                itemId: page.itemId
                authorUid: page.authorUid
            }

            ProfileNavigationBar {
                id: bar

                width: page.width
                onBack: stack.pop()
            }
        }
    }

    // The chat brings its own title bar with the way back: no second bar above it.
    Component {
        id: chatPage

        QMContentLoader {
            id: chat

            property string otherUid

            Component.onCompleted: ScreenTypes.whenLoaded(chat, root.chatView, () => chat.setSource(root.chatView, { otherUid: chat.otherUid }))
            onLoaded: item.closeRequested.connect(() => stack.pop())
            onFailed: stack.pop()
        }
    }
}
