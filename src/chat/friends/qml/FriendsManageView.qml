pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// The friends card: the rider's open requests, confirmed friends and own open requests, each with
// its answer (accept, decline, remove, withdraw). Requests are sent from a rider's profile. The card
// loads each time it is shown and is disabled while a change runs.
Rectangle {
    id: root

    // The card's state; made by the card.
    readonly property FriendsManageModel model: ownModel

    implicitHeight: column.implicitHeight + 2 * QMSpacing.l
    radius: QMRadius.l
    antialiasing: true
    color: AppColor.glassFill
    border.color: AppColor.glassBorder
    border.width: 1
    enabled: !root.model.busy

    FriendsManageModel {
        id: ownModel
    }

    Component.onCompleted: root.model.load()
    onVisibleChanged: if (root.visible) root.model.load()

    // One group of riders with the buttons of each row.
    component FriendSection: Column {
        id: section

        required property string title
        required property var people
        // Per row: {label, accent (bool), act (function taking the uid)}.
        required property var actions

        visible: section.people.length > 0
        spacing: 8

        Text {
            width: section.width
            text: section.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Repeater {
            model: section.people

            Item {
                id: personRow

                required property var modelData

                objectName: "friendRow"
                width: section.width
                height: Math.max(40, names.implicitHeight)

                AuthorAvatar {
                    id: avatar

                    anchors.verticalCenter: parent.verticalCenter
                    avatarUrl: personRow.modelData.avatarUrl
                    username: personRow.modelData.username
                    size: 36
                }

                Column {
                    id: names

                    anchors.left: avatar.right
                    anchors.leftMargin: 10
                    anchors.right: buttons.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        width: parent.width
                        text: personRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        text: "@" + personRow.modelData.username
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    // A blocked friend is still listed here, so the row says what the block does
                    // to the friendship's positions.
                    Text {
                        objectName: "blockedFriendNote"
                        visible: personRow.modelData.blocked === true
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Texts.featureText("Blockiert: Ihr seht eure Standorte nicht, solange die Blockierung besteht.",
                                                "Blocked: neither of you sees the other's location while the block stands.")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }

                Row {
                    id: buttons

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: QMSpacing.m

                    Repeater {
                        model: section.actions

                        Text {
                            id: action

                            required property var modelData

                            objectName: "friendAction"
                            height: 40
                            verticalAlignment: Text.AlignVCenter
                            text: action.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.subheadline
                            font.weight: Font.DemiBold
                            color: action.modelData.accent ? AppColor.accent : AppColor.textSecondary
                            opacity: action.enabled ? 1 : 0.5

                            Accessible.role: Accessible.Button
                            Accessible.name: action.text
                            Accessible.onPressAction: action.modelData.act(personRow.modelData.uid)

                            TapHandler {
                                onTapped: action.modelData.act(personRow.modelData.uid)
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: column

        x: QMSpacing.l
        y: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        spacing: 10

        Text {
            width: parent.width
            text: Texts.featureText("Freunde", "Friends")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.featureText("Eine Freundschaft gilt erst, wenn beide zugestimmt haben. Anfragen sendest du auf dem Profil der Person.",
                                    "A friendship only counts once both people agreed. Send requests from the person's profile.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        FriendSection {
            objectName: "incomingSection"
            width: parent.width
            title: Texts.featureText("Offene Anfragen", "Open requests")
            people: root.model.incoming
            actions: [
                { label: Texts.featureText("Annehmen", "Accept"), accent: true, act: uid => root.model.accept(uid) },
                { label: Texts.featureText("Ablehnen", "Decline"), accent: false, act: uid => root.model.decline(uid) }
            ]
        }

        FriendSection {
            objectName: "friendsSection"
            width: parent.width
            title: Texts.featureText("Bestätigte Freunde", "Confirmed friends")
            people: root.model.friends
            actions: [ { label: Texts.featureText("Entfernen", "Remove"), accent: false, act: uid => root.model.remove(uid) } ]
        }

        FriendSection {
            objectName: "outgoingSection"
            width: parent.width
            title: Texts.featureText("Von dir angefragt", "Requested by you")
            people: root.model.outgoing
            actions: [ { label: Texts.featureText("Zurückziehen", "Withdraw"), accent: false, act: uid => root.model.withdraw(uid) } ]
        }

        Text {
            objectName: "noFriends"
            visible: root.model.empty
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.featureText("Noch keine Freunde oder Anfragen.", "No friends or requests yet.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            objectName: "friendsMessage"
            visible: root.model.message !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model.message
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }
    }
}
