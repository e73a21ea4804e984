import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design
import Quillmere.Moderation

// One one-to-one chat: the messages (those the rider reported collapsed), and at the bottom what
// the request allows: the decision bar for a request to the rider, a notice while the rider's own
// request waits or after it was declined, the composer otherwise. Listens while it is shown.
//
// (Without "pragma ComponentBehavior: Bound": the collapsible messages' inline component reaches this
// file's ids, which Qt 6.4 refuses for bound components.)
Item {
    id: root

    required property string otherUid
    readonly property ChatThreadViewModel model: vm
    // The own message whose deletion waits for confirmation; empty while none.
    property string deletingMessage
    // The message whose action sheet is open, and whether it is the rider's own.
    property string actionMessage
    property bool actionMine: false

    signal back()
    signal profileRequested(string uid)

    ChatThreadViewModel {
        id: vm

        otherUid: root.otherUid
        onSent: composerField.text = ""
    }

    Component.onCompleted: vm.start()
    Component.onDestruction: vm.stop()
    onVisibleChanged: root.visible ? vm.start() : vm.stop()

    QMBackdrop {
        anchors.fill: parent
    }

    ChatNavigationBar {
        id: bar

        width: root.width
        title: vm.otherUsername !== "" ? "@" + vm.otherUsername : Texts.localizedString("Chat")
        onBack: root.back()

        AuthorAvatar {
            anchors.centerIn: parent
            avatarUrl: vm.otherAvatarUrl
            username: vm.otherUsername !== "" ? vm.otherUsername : "?"
            size: 32

            Accessible.role: Accessible.Button
            Accessible.name: vm.otherUsername
            Accessible.onPressAction: root.profileRequested(root.otherUid)

            TapHandler {
                onTapped: root.profileRequested(root.otherUid)
            }
        }
    }

    Item {
        id: messageArea

        anchors.top: bar.bottom
        anchors.bottom: bottomBar.top
        width: root.width

        QMActivityIndicator {
            anchors.centerIn: parent
            visible: vm.messagesLoading
            color: AppColor.paletteAccent
        }

        EmptyStateView {
            objectName: "threadEmpty"
            anchors.fill: parent
            visible: !vm.messagesLoading && vm.messages.count === 0
            systemImage: "text.bubble"
            message: "Schreib @" + vm.otherUsername + " eine Nachricht. Die erste Nachricht wird als Chat-Anfrage gesendet – erst wenn sie angenommen wird, könnt ihr frei schreiben."
        }

        ListView {
            id: list

            objectName: "messageList"
            anchors.fill: parent
            visible: !vm.messagesLoading && vm.messages.count > 0
            topMargin: 12
            bottomMargin: 12
            spacing: 6
            clip: true
            model: vm.messages
            ScrollBar.vertical: ScrollBar {}

            onCountChanged: Qt.callLater(list.positionViewAtEnd)
            Component.onCompleted: list.positionViewAtEnd()

            delegate: Item {
                id: row

                required property string messageId
                required property string text
                required property bool mine
                required property string timeText
                required property bool hasLocation
                required property double latitude
                required property double longitude
                required property string reportKey

                x: 12
                width: list.width - 24
                height: wrapper.implicitHeight

                ReportedContent {
                    id: wrapper

                    width: row.width
                    key: row.reportKey

                    content: Component {
                        MessageBubble {
                            width: row.width
                            messageId: row.messageId
                            text: row.text
                            mine: row.mine
                            timeText: row.timeText
                            hasLocation: row.hasLocation
                            latitude: row.latitude
                            longitude: row.longitude
                            onActionRequested: (messageId, mine) => {
                                root.actionMessage = messageId;
                                root.actionMine = mine;
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: bottomBar

        anchors.bottom: parent.bottom
        width: root.width
        height: vm.bottomBar === "decision" ? decision.implicitHeight
              : vm.bottomBar === "composer" ? composer.implicitHeight
              : notice.implicitHeight

        Rectangle {
            anchors.fill: parent
            visible: vm.bottomBar !== "composer"
            color: AppColor.barFill
        }

        Column {
            id: decision

            objectName: "decisionBar"
            visible: vm.bottomBar === "decision"
            width: parent.width
            topPadding: QMSpacing.l
            bottomPadding: QMSpacing.l
            spacing: 10

            Text {
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                text: {
                    const format = Texts.localizedString("chat_request_decision_bar_text");
                    return (format === "chat_request_decision_bar_text" ? "Chat request notice" : format).arg(vm.otherUsername);
                }
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            Row {
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                spacing: 10

                QuillmereSecondaryButton {
                    width: (parent.width - 10) / 2
                    title: "Ablehnen"
                    isDestructive: true
                    onAction: vm.decline()
                }

                QuillmerePrimaryButton {
                    width: (parent.width - 10) / 2
                    title: "Annehmen"
                    onAction: vm.accept()
                }
            }
        }

        Text {
            id: notice

            objectName: "requestNotice"
            visible: vm.bottomBar === "pending" || vm.bottomBar === "declined"
            width: parent.width
            padding: QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            text: vm.bottomBar === "pending"
                  ? "Anfrage gesendet. Du kannst weiterschreiben, sobald @" + vm.otherUsername + " sie annimmt."
                  : "@" + vm.otherUsername + " hat deine Chat-Anfrage abgelehnt."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Row {
            id: composer

            objectName: "composer"
            visible: vm.bottomBar === "composer"
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            topPadding: QMSpacing.l
            bottomPadding: QMSpacing.l
            spacing: 10

            LocationShareButton {
                objectName: "locationShareButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: QMSpacing.l
                enabled: !vm.isSending
                onLocation: (latitude, longitude) => vm.sendLocation(latitude, longitude)
                onError: message => vm.errorToast = message
                onLive: expiresAt => vm.announceLiveShare(expiresAt)
            }

            Rectangle {
                width: composer.width - 2 * 40 - 2 * composer.spacing
                height: Math.min(Math.max(composerField.implicitHeight, 1), composerField.font.pixelSize * 5 * 1.3 + 18)
                radius: 20
                color: AppColor.surface

                Flickable {
                    anchors.fill: parent
                    contentHeight: composerField.implicitHeight
                    clip: true

                    TextArea {
                        id: composerField

                        objectName: "composerField"
                        width: parent.width
                        leftPadding: QMSpacing.m + 2
                        rightPadding: QMSpacing.m + 2
                        topPadding: 9
                        bottomPadding: 9
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: vm.hasConversation ? Texts.localizedString("Nachricht")
                                                            : Texts.localizedString("Chat-Anfrage schreiben …")
                        placeholderTextColor: AppColor.textSecondary
                        font.pixelSize: QMFont.subheadline
                        color: AppColor.textPrimary
                        background: null
                        onTextChanged: if (composerField.length > 2000) composerField.text = composerField.text.substring(0, 2000)
                    }
                }
            }

            Rectangle {
                objectName: "sendButton"
                readonly property bool canSend: composerField.text.trim() !== "" && !vm.isSending

                anchors.bottom: parent.bottom
                anchors.bottomMargin: QMSpacing.l
                width: 40
                height: 40
                radius: 20
                gradient: BrandGradient {}
                opacity: canSend ? 1 : 0.5

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Senden", "Send")
                Accessible.onPressAction: if (parent.canSend) vm.send(composerField.text)

                QMActivityIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: vm.isSending
                    color: AppColor.onBrand
                }

                QMSymbol {
                    anchors.centerIn: parent
                    visible: !vm.isSending
                    name: "paperplane.fill"
                    size: QMFont.headline
                    color: AppColor.onBrand
                }

                TapHandler {
                    enabled: parent.canSend
                    onTapped: vm.send(composerField.text)
                }
            }
        }
    }

    // The one action of a long-pressed message, then the confirmation of a deletion.
    Rectangle {
        anchors.fill: parent
        visible: root.actionMessage !== "" || root.deletingMessage !== ""
        color: Qt.rgba(0, 0, 0, 0.35)

        TapHandler {
            onTapped: {
                root.actionMessage = "";
                root.deletingMessage = "";
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: QMSpacing.l
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            height: sheet.implicitHeight + 2 * QMSpacing.l
            radius: QMRadius.l
            color: AppColor.card

            Column {
                id: sheet

                x: QMSpacing.l
                y: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                spacing: QMSpacing.s

                Text {
                    visible: root.deletingMessage !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Texts.featureText("Nachricht für beide löschen?", "Delete message for both?")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.headline
                    color: AppColor.textPrimary
                }

                QuillmereSecondaryButton {
                    width: parent.width
                    visible: root.actionMessage !== "" || root.deletingMessage !== ""
                    isDestructive: root.deletingMessage !== "" || root.actionMine
                    title: root.deletingMessage !== "" ? Texts.featureText("Löschen", "Delete")
                         : root.actionMine ? Texts.featureText("Für beide löschen", "Delete for both")
                         : "Nachricht melden"
                    onAction: {
                        if (root.deletingMessage !== "") {
                            const message = root.deletingMessage;
                            root.deletingMessage = "";
                            vm.deleteMessage(message);
                        } else if (root.actionMine) {
                            root.deletingMessage = root.actionMessage;
                            root.actionMessage = "";
                        } else {
                            const message = root.actionMessage;
                            root.actionMessage = "";
                            vm.reportMessage(message);
                        }
                    }
                }

                QuillmereSecondaryButton {
                    width: parent.width
                    title: Texts.featureText("Abbrechen", "Cancel")
                    onAction: {
                        root.actionMessage = "";
                        root.deletingMessage = "";
                    }
                }
            }
        }
    }

    ToastModifier {
        anchors.fill: parent
        target: vm
        property: "errorToast"
        isError: true
    }

    ToastModifier {
        anchors.fill: parent
        target: vm
        property: "reportToast"
    }
}
