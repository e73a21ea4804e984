import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Comments

// The lower part of the comment sheet: the reply banner, the sticker toggle and picker, the
// sending row, the error block with retry and cancel, and the input bar. Every control but the
// rows' reply buttons rests while a comment is being sent.
//
// (Without "pragma ComponentBehavior: Bound": its delegates and inline components reach this
// file's ids, which Qt 6.4 refuses for bound components.)
Column {
    id: root

    required property CommentsSheet sheet

    Connections {
        target: root.sheet

        function onReplyStarted() {
            input.forceActiveFocus();
        }
    }

    Item {
        objectName: "replyBanner"
        visible: root.sheet.hasReplyTo
        width: root.width
        height: visible ? Math.max(replyText.implicitHeight, 24) + QMSpacing.xs : 0

        Text {
            id: replyText

            x: 16
            width: parent.width - 32 - 24
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: Texts.featureText("Antwort an ", "Replying to ") + root.sheet.replyToUsername
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        QMSymbol {
            objectName: "closeReply"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "xmark.circle.fill"
            size: 18
            color: AppColor.textSecondary
            opacity: root.sheet.isSending ? 0.4 : 1

            TapHandler {
                enabled: !root.sheet.isSending
                onTapped: root.sheet.clearReplyTo()
            }
        }
    }

    Item {
        width: root.width
        height: stickerToggle.implicitHeight + QMSpacing.xs

        Text {
            id: stickerToggle

            objectName: "stickerToggle"
            x: QMSpacing.l
            text: Texts.localizedString("Sticker")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: AppColor.accent
            opacity: root.sheet.isSending ? 0.4 : 1

            TapHandler {
                enabled: !root.sheet.isSending
                onTapped: root.sheet.toggleStickers()
            }
        }
    }

    Loader {
        objectName: "pickerSlot"
        active: root.sheet.showStickers
        visible: active
        width: root.width
        enabled: !root.sheet.isSending

        sourceComponent: CommentStickerPickerPanel {
            width: root.width
            onPicked: (id, title) => root.sheet.pickSticker(id, title)
        }
    }

    Row {
        objectName: "sendingRow"
        visible: root.sheet.isSending
        padding: QMSpacing.s
        spacing: QMSpacing.s

        QMActivityIndicator {
            color: AppColor.accent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Wird gesendet …", "Sending …")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textPrimary
        }
    }

    Column {
        objectName: "errorBlock"
        visible: root.sheet.sendError !== ""
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        spacing: QMSpacing.s

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.sheet.sendError
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }

        Row {
            spacing: QMSpacing.l

            Repeater {
                model: [{ label: Texts.featureText("Erneut senden", "Retry send"), retry: true },
                        { label: Texts.featureText("Abbrechen", "Cancel"), retry: false }]

                delegate: Text {
                    id: errorButton

                    required property var modelData

                    text: errorButton.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: root.sheet.isSending ? AppColor.textSecondary : AppColor.accent

                    TapHandler {
                        enabled: !root.sheet.isSending
                        onTapped: errorButton.modelData.retry ? root.sheet.retrySend() : root.sheet.cancelSend()
                    }
                }
            }
        }
    }

    // Says the limit above the input once a key or a paste went past it.
    Text {
        objectName: "commentLimitNote"
        visible: inputLimit.reached
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        wrapMode: Text.Wrap
        text: inputLimit.message
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Row {
        padding: 16
        spacing: 10

        TextField {
            id: input

            objectName: "commentInput"
            width: root.width - 32 - 40 - 10
            height: 40
            leftPadding: QMSpacing.m + 2
            rightPadding: QMSpacing.m + 2
            topPadding: 9
            bottomPadding: 9
            enabled: !root.sheet.isSending
            placeholderText: Texts.localizedString("Kommentar schreiben …")
            placeholderTextColor: AppColor.textSecondary
            text: root.sheet.draft
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
            // The limit first: what is typed past it never reaches the draft.
            onTextChanged: inputLimit.check()
            onTextEdited: root.sheet.draft = text

            TextLimit {
                id: inputLimit

                target: input
                maximum: root.sheet.textLimit
            }

            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)
                border.color: AppColor.separator
                border.width: 0.5
            }
        }

        Rectangle {
            objectName: "sendButton"
            width: 40
            height: 40
            radius: 20
            opacity: root.sheet.canSend ? 1 : 0.4
            gradient: BrandGradient {}

            QMSymbol {
                anchors.centerIn: parent
                name: "paperplane.fill"
                size: 18
                color: AppColor.onBrand
            }

            TapHandler {
                enabled: root.sheet.canSend
                onTapped: root.sheet.pressSend()
            }
        }
    }
}
