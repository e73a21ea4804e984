import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design
import Quillmere.Moderation

// The messages of a thread, oldest at the top, each in its report wrapper (a message the rider
// reported shows collapsed). In a group each message of another member carries its sender's name.
// Scrolls to the newest message, with a short ease-out, when it is shown and whenever the number of
// messages changes; nothing else moves it.
//
// (Without "pragma ComponentBehavior: Bound": the report wrapper's inline component reaches this
// file's ids, which Qt 6.4 refuses for bound components.)
//
//     ChatMessageList { model: vm.messages; showsSenders: true; senderNames: vm.memberNames
//                       onActionRequested: (messageId, mine) => ... }
ListView {
    id: root

    // Put the sender's name above each message that is not the rider's own.
    property bool showsSenders: false
    // Usernames by uid for the sender labels; a sender without an entry shows as "Nutzer".
    property var senderNames: ({})

    // A long press on a message asks for its one action.
    signal actionRequested(string messageId, bool mine)

    // Where the list ends, its bottom margin included (the view's own end leaves the margin out).
    function endY(): real {
        return Math.max(root.contentY, root.originY + root.contentHeight + root.bottomMargin - root.height);
    }

    function scrollToNewest() {
        if (root.count === 0)
            return;
        scrolling.stop();
        const from = root.contentY;
        root.positionViewAtEnd();
        const to = root.endY();
        if (from === to)
            return;
        root.contentY = from;
        scrolling.from = from;
        scrolling.to = to;
        scrolling.start();
    }

    topMargin: 12
    bottomMargin: 12
    spacing: 6
    clip: true
    ScrollBar.vertical: ScrollBar {}

    onCountChanged: Qt.callLater(root.scrollToNewest)
    onVisibleChanged: if (root.visible) Qt.callLater(root.scrollToNewest)

    NumberAnimation {
        id: scrolling

        target: root
        property: "contentY"
        duration: 200
        easing.type: Easing.OutCubic
        // Rows measured while the list moved may have changed where its end lies.
        onFinished: {
            root.positionViewAtEnd();
            root.contentY = root.endY();
        }
    }

    delegate: Item {
        id: row

        required property string messageId
        required property string senderUid
        required property string text
        required property bool mine
        required property string timeText
        required property bool hasLocation
        required property double latitude
        required property double longitude
        required property string reportKey

        x: 12
        width: root.width - 24
        height: wrapper.implicitHeight

        ReportedContent {
            id: wrapper

            width: row.width
            key: row.reportKey

            content: Component {
                Column {
                    width: row.width
                    spacing: 2

                    UsernameLabel {
                        objectName: "senderLabel"
                        visible: root.showsSenders && !row.mine
                        x: 6
                        width: row.width - 12
                        username: row.senderUid in root.senderNames ? root.senderNames[row.senderUid]
                                                                    : Texts.featureText("Nutzer", "User")
                        font: Qt.font({ pixelSize: QMFont.caption2, weight: Font.DemiBold })
                        color: AppColor.textPrimary
                        uid: row.senderUid
                    }

                    MessageBubble {
                        width: row.width
                        messageId: row.messageId
                        text: row.text
                        mine: row.mine
                        timeText: row.timeText
                        hasLocation: row.hasLocation
                        latitude: row.latitude
                        longitude: row.longitude
                        onActionRequested: (messageId, mine) => root.actionRequested(messageId, mine)
                    }
                }
            }
        }
    }
}
