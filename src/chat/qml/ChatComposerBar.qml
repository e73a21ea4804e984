pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design

// The composer of a chat: the position button, the text field growing from one to five lines, and
// the send button. The draft is cut to 2,000 characters as a reader counts them; it is sent as
// typed (the repository trims it) and stays until the owner clears it after a stored message.
//
//     ChatComposerBar { placeholder: ...; isSending: vm.isSending; onSendRequested: text => vm.send(text) }
Item {
    id: root

    required property string placeholder
    // A message is on its way: both buttons wait.
    property bool isSending: false
    // The text being written.
    readonly property alias draft: field.text

    signal sendRequested(string text)
    // The position button found the rider's position, to send as a message.
    signal located(double latitude, double longitude)
    // The position button could not send; the text says why.
    signal failed(string message)
    // The position button started a live share for friends that ends at this time.
    signal liveShared(double untilEpochMillis)

    readonly property int draftLimit: 2000
    readonly property bool canSend: field.text.trim() !== "" && !root.isSending

    function clear() {
        field.text = "";
    }

    implicitHeight: row.y + row.implicitHeight

    // Says the limit above the field once a key or a paste went past it.
    Text {
        id: limitNote

        objectName: "draftLimitNote"
        x: QMSpacing.l
        y: QMSpacing.s
        width: root.width - 2 * QMSpacing.l
        visible: draftLimitKeeper.reached
        text: draftLimitKeeper.message
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Row {
        id: row

        objectName: "composer"
        y: limitNote.visible ? limitNote.y + limitNote.implicitHeight : 0
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        topPadding: QMSpacing.l
        bottomPadding: QMSpacing.l
        spacing: 10

        LocationShareButton {
            objectName: "locationShareButton"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: QMSpacing.l
            enabled: !root.isSending
            onLocation: (latitude, longitude) => root.located(latitude, longitude)
            onError: message => root.failed(message)
            onLive: expiresAt => root.liveShared(expiresAt)
        }

        Rectangle {
            width: row.width - 2 * 40 - 2 * row.spacing
            height: Math.min(field.implicitHeight, field.font.pixelSize * 5 * 1.3 + 18)
            radius: 20
            color: AppColor.surface

            // Past five lines the field scrolls, and follows the cursor.
            QMTextScroller {
                id: scroller

                anchors.fill: parent
                contentHeight: field.implicitHeight
                textEditor: field

                TextArea {
                    id: field

                    objectName: "composerField"
                    width: scroller.width
                    leftPadding: QMSpacing.m + 2
                    rightPadding: QMSpacing.m + 2
                    topPadding: 9
                    bottomPadding: 9
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: root.placeholder
                    placeholderTextColor: AppColor.textSecondary
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textPrimary
                    background: null
                    onTextChanged: draftLimitKeeper.check()

                    // What is typed past the limit is refused where it is typed; the cursor stays.
                    TextLimit {
                        id: draftLimitKeeper

                        target: field
                        maximum: root.draftLimit
                    }
                }
            }
        }

        Rectangle {
            objectName: "sendButton"

            anchors.bottom: parent.bottom
            anchors.bottomMargin: QMSpacing.l
            width: 40
            height: 40
            radius: 20
            gradient: BrandGradient {}
            opacity: root.canSend ? 1 : 0.5

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Senden", "Send")
            Accessible.onPressAction: if (root.canSend) root.sendRequested(field.text)

            QMActivityIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: root.isSending
                color: AppColor.onBrand
            }

            QMSymbol {
                anchors.centerIn: parent
                visible: !root.isSending
                name: "paperplane.fill"
                size: QMFont.headline
                color: AppColor.onBrand
            }

            TapHandler {
                enabled: root.canSend
                onTapped: root.sendRequested(field.text)
            }
        }
    }
}
