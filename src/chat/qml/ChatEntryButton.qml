import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design

// The messages button of the feed's header: a paper plane in a 44-point circle with the number of
// chats waiting for the rider. A tap opens the chat list over the whole window.
//
//     ChatEntryButton { onVideo: header.onVideo }
// (Without "pragma ComponentBehavior: Bound": the popup's loader makes the chat list,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // Drawn over a playing video: white symbol on a dark veil.
    property bool onVideo: false

    objectName: "chatEntryButton"

    implicitWidth: 44
    implicitHeight: 44

    Accessible.role: Accessible.Button
    Accessible.name: Texts.localizedString("Nachrichten")
    Accessible.onPressAction: chats.open()

    ChatBadgeViewModel {
        id: badge
    }

    Component.onCompleted: badge.start()
    onVisibleChanged: if (root.visible) badge.start()

    Rectangle {
        id: circle

        anchors.centerIn: parent
        width: 44
        height: 44
        radius: width / 2
        color: root.onVideo ? Qt.rgba(0, 0, 0, 0.45) : AppColor.surface

        QMSymbol {
            anchors.centerIn: parent
            name: "paperplane.fill"
            size: 18
            weight: Font.DemiBold
            color: root.onVideo ? AppColor.onMedia : AppColor.textPrimary
        }
    }

    Rectangle {
        objectName: "chatBadge"
        visible: badge.count > 0
        x: circle.x + circle.width - width + 4
        y: circle.y - 2
        width: Math.max(height, countLabel.implicitWidth + 10)
        height: countLabel.implicitHeight + 2
        radius: height / 2
        color: AppColor.heartFill

        Text {
            id: countLabel

            anchors.centerIn: parent
            text: badge.countText
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption2
            font.weight: Font.Bold
            color: AppColor.onMedia
        }
    }

    TapHandler {
        onTapped: chats.open()
    }

    QMPopup {
        id: chats

        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Item {}

        contentItem: QMContentLoader {
            active: chats.opened
            onFailed: chats.close()

            sourceComponent: ChatStack {
                onCloseRequested: chats.close()
            }
        }
    }
}
