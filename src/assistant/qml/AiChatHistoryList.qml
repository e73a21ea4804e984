pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Assistant

// The rider's earlier chats: a tap opens one, a swipe to the leading side deletes it (a full swipe
// as well), without confirmation.
ListView {
    id: root

    required property AiChatViewModel vm

    // An empty history says so (a list header cannot be a bound component in Qt 6.4).
    Text {
        objectName: "noChats"
        visible: root.vm.history.count === 0
        width: root.width
        padding: QMSpacing.l
        text: Texts.featureText("Noch keine Chats.", "No chats yet.")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        color: AppColor.textSecondary
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: root.vm.history

    delegate: SwipeDelegate {
        id: row

        required property string chatId
        required property string title
        required property bool closed

        width: root.width
        leftPadding: QMSpacing.l
        rightPadding: QMSpacing.l
        topPadding: QMSpacing.m
        bottomPadding: QMSpacing.m
        background: Rectangle {
            color: AppColor.background

            QMDivider {
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }

        contentItem: Column {
            spacing: 2

            Text {
                width: parent.width
                text: row.title !== "" ? row.title : "Chat"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
            }

            Text {
                visible: row.closed
                text: Texts.featureText("Voll", "Full")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }

        onClicked: root.vm.openChat(row.chatId)
        swipe.onCompleted: root.vm.deleteChat(row.chatId)

        SwipeItemOwner {
            item: row.swipe.rightItem
        }

        // As wide as the row, so that only a full swipe completes it; a tap on the revealed label
        // deletes as well.
        swipe.right: Rectangle {
            objectName: "swipeDelete"
            width: row.width
            height: row.height
            // The row makes the item before it sets its parent.
            anchors.right: parent ? parent.right : undefined
            // The plain error colour is too light for white text.
            color: AppColor.signalFill

            Accessible.role: Accessible.Button
            Accessible.name: deleteLabel.text
            Accessible.onPressAction: root.vm.deleteChat(row.chatId)

            Row {
                anchors.right: parent.right
                anchors.rightMargin: QMSpacing.l
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                QMSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash"
                    size: QMFont.headline
                    color: AppColor.onMedia
                }

                Text {
                    id: deleteLabel

                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.featureText("Löschen", "Delete")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    color: AppColor.onMedia
                }
            }

            TapHandler {
                onTapped: root.vm.deleteChat(row.chatId)
            }
        }
    }
}
