pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// One group chat: the group's messages (each of another member under its sender's name; those the
// rider reported collapsed) and below them the invitation bar for an invited rider, the composer for
// a member, or nothing. The leave button stays in the bar for everybody who opened the group; after
// leaving the screen closes itself. Listens while it is shown.
Item {
    id: root

    required property string groupId
    readonly property GroupChatViewModel model: vm
    // The leave confirmation is shown.
    property bool showLeaveConfirm: false

    signal back()
    // The rider left the group: the host takes the screen away.
    signal closeRequested()

    GroupChatViewModel {
        id: vm

        groupId: root.groupId
        onSent: composer.clear()
        onLeftChanged: if (vm.left) root.closeRequested()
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
        title: vm.hasGroup ? vm.name : Texts.featureText("Chat", "Chat")
        onBack: root.back()

        Item {
            objectName: "leaveButton"
            anchors.fill: parent

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Gruppe verlassen", "Leave group")
            Accessible.onPressAction: root.showLeaveConfirm = true

            QMSymbol {
                anchors.centerIn: parent
                name: "rectangle.portrait.and.arrow.right"
                size: QMFont.title3
                color: AppColor.accent
            }

            TapHandler {
                onTapped: root.showLeaveConfirm = true
            }
        }
    }

    Item {
        id: messageArea

        anchors.top: bar.bottom
        anchors.bottom: bottomBar.top
        width: root.width

        QMActivityIndicator {
            objectName: "messagesLoading"
            anchors.centerIn: parent
            visible: vm.messagesLoading
            color: AppColor.accent
        }

        EmptyStateView {
            objectName: "groupEmpty"
            anchors.fill: parent
            visible: !vm.messagesLoading && vm.messages.count === 0
            systemImage: "bubble.left.and.bubble.right"
            message: Texts.featureText("Noch keine Nachrichten.", "No messages yet.")
        }

        ChatMessageList {
            objectName: "messageList"
            anchors.fill: parent
            visible: !vm.messagesLoading && vm.messages.count > 0
            model: vm.messages
            showsSenders: true
            senderNames: vm.memberNames
            onActionRequested: (messageId, mine) => actions.open(messageId, mine)
        }
    }

    Item {
        id: bottomBar

        anchors.bottom: parent.bottom
        width: root.width
        height: vm.bottomBar === "invitation" ? invitation.implicitHeight
              : vm.bottomBar === "composer" ? composer.implicitHeight
              : 0

        ChatAnswerBar {
            id: invitation

            objectName: "invitationBar"
            visible: vm.bottomBar === "invitation"
            width: parent.width
            subject: vm.name
            onDeclined: vm.decline()
            onAccepted: vm.accept()
        }

        ChatComposerBar {
            id: composer

            visible: vm.bottomBar === "composer"
            width: parent.width
            placeholder: Texts.featureText("Nachricht", "Message")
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

    ChatActionSheet {
        objectName: "leaveConfirm"
        anchors.fill: parent
        shown: root.showLeaveConfirm
        title: Texts.featureText("Gruppe wirklich verlassen?", "Leave this group?")
        actionTitle: Texts.featureText("Gruppe verlassen", "Leave group")
        isDestructive: true
        onConfirmed: {
            root.showLeaveConfirm = false;
            vm.leaveGroup();
        }
        onDismissed: root.showLeaveConfirm = false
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
