pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design

// All chats of the rider in two segments: the chats (groups, then open one-to-one chats) and the
// requests (group invitations, requests to the rider with their answers, the rider's own sent
// requests). Listens while it is shown.
Item {
    id: root

    // Which segment shows: 0 the chats, 1 the requests.
    property int tab: 0
    readonly property ChatListViewModel model: vm

    signal back()
    signal chatRequested(string uid)
    signal groupRequested(string groupId)
    signal newGroupRequested()

    readonly property int requestCount: vm.incoming.count + vm.groupInvites.count

    ChatListViewModel {
        id: vm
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
        title: Texts.localizedString("Nachrichten")
        onBack: root.back()

        Item {
            objectName: "newGroupButton"
            anchors.fill: parent

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Gruppe erstellen", "Create group")
            Accessible.onPressAction: root.newGroupRequested()

            QMSymbol {
                anchors.centerIn: parent
                name: "plus"
                size: QMFont.title3
                weight: Font.DemiBold
                color: AppColor.paletteAccent
            }

            TapHandler {
                onTapped: root.newGroupRequested()
            }
        }
    }

    Row {
        id: segments

        objectName: "segments"
        anchors.top: bar.bottom
        anchors.topMargin: QMSpacing.s
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        height: 34

        Accessible.role: Accessible.PageTabList
        Accessible.name: Texts.localizedString("Bereich")

        Repeater {
            model: [Texts.localizedString("Chats"),
                    root.requestCount > 0 ? Texts.localizedString("Anfragen (%1)").arg(root.requestCount)
                                          : Texts.localizedString("Anfragen")]

            delegate: Rectangle {
                id: segment

                required property string modelData
                required property int index

                width: segments.width / 2
                height: segments.height
                radius: QMRadius.s
                color: root.tab === segment.index ? AppColor.card : AppColor.surfaceMuted

                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData
                Accessible.onPressAction: root.tab = segment.index

                Text {
                    anchors.centerIn: parent
                    width: parent.width - QMSpacing.s
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.subheadline
                    font.weight: root.tab === segment.index ? Font.DemiBold : Font.Normal
                    color: AppColor.textPrimary
                }

                TapHandler {
                    onTapped: root.tab = segment.index
                }
            }
        }
    }

    Item {
        id: content

        anchors.top: segments.bottom
        anchors.topMargin: QMSpacing.s
        anchors.bottom: parent.bottom
        width: root.width

        QMActivityIndicator {
            anchors.centerIn: parent
            visible: vm.isLoading
            color: AppColor.paletteAccent
        }

        ErrorStateView {
            anchors.fill: parent
            visible: !vm.isLoading && vm.loadError !== ""
            message: vm.loadError
        }

        EmptyStateView {
            objectName: "chatsEmpty"
            anchors.fill: parent
            visible: !vm.isLoading && vm.loadError === "" && root.tab === 0 && vm.chats.count === 0 && vm.groups.count === 0
            message: Texts.featureText("Noch keine Chats. Öffne ein Profil und tippe auf „Nachricht“, um jemandem zu schreiben.",
                                      "No chats yet. Open a profile and tap “Message” to write to someone.")
            systemImage: "text.bubble"
        }

        EmptyStateView {
            objectName: "requestsEmpty"
            anchors.fill: parent
            visible: !vm.isLoading && vm.loadError === "" && root.tab === 1 && vm.incoming.count === 0
                     && vm.outgoing.count === 0 && vm.groupInvites.count === 0
            message: Texts.featureText("Keine Chat-Anfragen.", "No chat requests.")
            systemImage: "envelope"
        }

        Flickable {
            objectName: "chatsList"
            anchors.fill: parent
            visible: !vm.isLoading && vm.loadError === "" && root.tab === 0 && (vm.chats.count > 0 || vm.groups.count > 0)
            contentHeight: chatsColumn.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: chatsColumn

                width: parent.width

                Repeater {
                    model: vm.groups

                    delegate: ChatGroupRow {
                        width: chatsColumn.width
                        onOpened: groupId => root.groupRequested(groupId)
                    }
                }

                Repeater {
                    model: vm.chats

                    delegate: ConversationRow {
                        width: chatsColumn.width
                        onOpened: uid => root.chatRequested(uid)
                    }
                }
            }
        }

        Flickable {
            objectName: "requestsList"
            anchors.fill: parent
            visible: !vm.isLoading && vm.loadError === "" && root.tab === 1
                     && (vm.incoming.count > 0 || vm.outgoing.count > 0 || vm.groupInvites.count > 0)
            contentHeight: requestsColumn.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: requestsColumn

                width: parent.width

                Repeater {
                    model: vm.groupInvites

                    delegate: ChatGroupInviteCard {
                        width: requestsColumn.width
                        onOpened: groupId => root.groupRequested(groupId)
                        onAccepted: groupId => vm.acceptGroup(groupId)
                        onDeclined: groupId => vm.declineGroup(groupId)
                    }
                }

                Repeater {
                    model: vm.incoming

                    delegate: RequestCard {
                        width: requestsColumn.width
                        onOpened: uid => root.chatRequested(uid)
                        onAccepted: conversationId => vm.accept(conversationId)
                        onDeclined: conversationId => vm.decline(conversationId)
                    }
                }

                Text {
                    visible: vm.outgoing.count > 0
                    width: requestsColumn.width
                    leftPadding: 20
                    topPadding: 18
                    bottomPadding: 6
                    text: Texts.localizedString("GESENDET")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: vm.outgoing

                    delegate: ConversationRow {
                        width: requestsColumn.width
                        onOpened: uid => root.chatRequested(uid)
                    }
                }
            }
        }
    }

    ToastModifier {
        anchors.fill: parent
        target: vm
        property: "toast"
        isError: true
    }
}
