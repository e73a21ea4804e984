pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// One one-to-one chat: the messages (those the rider reported collapsed), and at the bottom what
// the request allows: the decision bar for a request to the rider, a notice while the rider's own
// request waits, after it was declined or once the other rider deleted their account, the composer
// otherwise. Listens while it is shown.
Item {
    id: root

    required property string otherUid
    readonly property ChatThreadViewModel model: vm

    signal back()
    signal profileRequested(string uid)

    readonly property string goneText: Texts.featureText(
        "Dieses Konto wurde gelöscht. Du kannst den Verlauf noch lesen, aber keine Nachrichten mehr senden.",
        "This account was deleted. You can still read the conversation but can no longer send messages.")
    readonly property bool showsNotice: vm.bottomBar === "pending" || vm.bottomBar === "declined" || vm.bottomBar === "gone"

    ChatThreadViewModel {
        id: vm

        otherUid: root.otherUid
        onSent: composer.clear()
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
            message: vm.otherDeleted
                     ? root.goneText
                     : "Schreib @" + vm.otherUsername + " eine Nachricht. Die erste Nachricht wird als Chat-Anfrage gesendet – erst wenn sie angenommen wird, könnt ihr frei schreiben."
        }

        ChatMessageList {
            objectName: "messageList"
            anchors.fill: parent
            visible: !vm.messagesLoading && vm.messages.count > 0
            model: vm.messages
            onActionRequested: (messageId, mine) => actions.open(messageId, mine)
        }
    }

    // Behind the notice, as wide and high as the bar.
    Rectangle {
        anchors.fill: bottomBar
        visible: root.showsNotice
        color: AppColor.barFill
    }

    // The bar takes the height of whichever of its parts shows. A positioner, not a binding on their
    // implicit heights: a wrapping notice settles its height while it is being read, which made
    // such a binding run into itself.
    Column {
        id: bottomBar

        anchors.bottom: parent.bottom
        width: root.width

        ChatAnswerBar {
            id: decision

            objectName: "decisionBar"
            visible: vm.bottomBar === "decision"
            width: parent.width
            subject: "@" + vm.otherUsername
            onDeclined: vm.decline()
            onAccepted: vm.accept()
        }

        Text {
            id: notice

            objectName: "requestNotice"
            visible: root.showsNotice
            width: parent.width
            padding: QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            text: vm.bottomBar === "gone" ? root.goneText
                  : vm.bottomBar === "pending"
                  ? Texts.featureText("Anfrage gesendet. Du kannst weiterschreiben, sobald @" + vm.otherUsername + " sie annimmt.",
                                      "Request sent. You can write on once @" + vm.otherUsername + " accepts it.")
                  : Texts.featureText("@" + vm.otherUsername + " hat deine Chat-Anfrage abgelehnt.",
                                      "@" + vm.otherUsername + " declined your chat request.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        ChatComposerBar {
            id: composer

            visible: vm.bottomBar === "composer"
            width: parent.width
            placeholder: vm.hasConversation ? Texts.localizedString("Nachricht")
                                            : Texts.localizedString("Chat-Anfrage schreiben …")
            isSending: vm.isSending
            onSendRequested: text => vm.send(text)
            onLocated: (latitude, longitude) => vm.sendLocation(latitude, longitude)
            onFailed: message => vm.errorToast = message
            onLiveShared: untilEpochMillis => vm.announceLiveShare(untilEpochMillis)
        }
    }

    MessageActionSheet {
        id: actions

        anchors.fill: parent
        onDeleteConfirmed: messageId => vm.deleteMessage(messageId)
        onReportRequested: messageId => vm.reportMessage(messageId)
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
