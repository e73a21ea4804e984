pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design
import Quillmere.Safety

// The friends map: the friends card, who can see the rider's position, the positions friends share
// now on a map and in a list with their age, and the rider's own share: started for 15 minutes,
// 1 hour or 4 hours, ended early on request. While the screen is shown it reloads every 30 s and
// sends the rider's position while the own share runs; leaving it sends one last position, and the
// server shows that position until the share ends. Pulling the page down reloads.
SafetyPage {
    id: root

    // The screen's state; made by the screen.
    readonly property FriendsMapModel model: ownModel
    // The chosen share length in minutes: 15, 60 or 240.
    property int duration: 60

    title: Texts.featureText("Freunde-Karte", "Friends map")
    contentPadding: 20

    FriendsMapModel {
        id: ownModel

        relations: friendsCard.model
    }

    Component.onCompleted: {
        root.flickable.boundsBehavior = Flickable.DragOverBounds;
        root.model.appear();
    }
    Component.onDestruction: root.model.disappear()

    Connections {
        target: root.flickable

        // Pull to refresh.
        function onDragEnded() {
            if (root.flickable.verticalOvershoot < -60)
                root.model.reload();
        }
    }

    Column {
        width: parent.width
        spacing: 16

        BetaBadge {}

        FriendsManageView {
            id: friendsCard

            objectName: "friendsCard"
            width: parent.width
        }

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.featureText("Nur bestätigte Freunde (beide haben die Freundschaft angenommen) sehen deinen Standort – und nur, wenn du ihn bewusst für eine begrenzte Zeit freigibst. Standardmäßig bist du unsichtbar.",
                                    "Only confirmed friends (both agreed to the friendship) can see your location – and only when you deliberately share it for a limited time. By default you are invisible.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        Rectangle {
            width: parent.width
            height: 280
            radius: 16
            antialiasing: true
            color: AppColor.surface
            clip: true

            FriendsMap {
                anchors.fill: parent
                pins: root.model.friends
                region: root.model.region
            }
        }

        Text {
            objectName: "friendsMapEmpty"
            visible: root.model.friends.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model.friendCount !== 0
                  ? Texts.featureText("Gerade teilt kein Freund seinen Standort.", "No friend is sharing their location right now.")
                  : Texts.featureText("Noch keine bestätigten Freunde. Sende auf einem Profil „Freund hinzufügen“ – die Person muss zustimmen.",
                                      "No confirmed friends yet. Send “Add friend” on a profile – the other person has to accept.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Repeater {
            model: root.model.friends

            Item {
                id: friendRow

                required property var modelData

                objectName: "sharedFriend"
                width: parent.width
                height: Math.max(handle.implicitHeight, age.implicitHeight)

                Text {
                    id: handle

                    anchors.left: parent.left
                    anchors.right: age.left
                    anchors.rightMargin: QMSpacing.s
                    anchors.verticalCenter: parent.verticalCenter
                    text: "@" + friendRow.modelData.username
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                Text {
                    id: age

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    // Counts up with the model's clock while shown.
                    text: root.model.now >= 0 ? root.model.ageText(friendRow.modelData.capturedAt) : ""
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption
                    color: AppColor.textSecondary
                }
            }
        }

        QMDivider {
            width: parent.width
            inset: 0
        }

        Column {
            objectName: "sharingForm"
            visible: root.model.sharing
            width: parent.width
            spacing: QMSpacing.m

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Texts.featureText("Sichtbar für deine Freunde bis ", "Visible to your friends until ") + root.model.expiresText
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.accent
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Texts.featureText("Die Position wird aktualisiert, solange dieser Bildschirm geöffnet ist. Danach bleibt die letzte Position bis zum Ablauf sichtbar.",
                                        "Your position updates while this screen is open. Afterwards the last position stays visible until the share expires.")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            SafetyPrimaryStyle {
                objectName: "stopSharingButton"
                width: parent.width
                danger: true
                enabled: !root.model.busy
                title: Texts.featureText("Freigabe jetzt beenden", "Stop sharing now")
                onClicked: root.model.stopSharing()
            }
        }

        Column {
            objectName: "invisibleForm"
            visible: !root.model.sharing
            width: parent.width
            spacing: QMSpacing.m

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Texts.featureText("Du bist unsichtbar.", "You are invisible.")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            // The share length.
            Rectangle {
                objectName: "durationPicker"
                width: parent.width
                height: 36
                radius: 9
                color: AppColor.surfaceMuted

                Accessible.role: Accessible.PageTabList

                Row {
                    anchors.fill: parent
                    anchors.margins: 2

                    Repeater {
                        model: [ { key: "15 min", minutes: 15 }, { key: "1 h", minutes: 60 }, { key: "4 h", minutes: 240 } ]

                        Rectangle {
                            id: segment

                            required property var modelData
                            readonly property bool chosen: root.duration === segment.modelData.minutes

                            width: (root.width - 2 * root.contentPadding - 4) / 3
                            height: parent.height
                            radius: 7
                            color: segment.chosen ? AppColor.card : "transparent"

                            Accessible.role: Accessible.PageTab
                            Accessible.name: segmentText.text
                            Accessible.checked: segment.chosen
                            Accessible.onPressAction: root.duration = segment.modelData.minutes

                            Text {
                                id: segmentText

                                anchors.centerIn: parent
                                //: Share length on the friends map: 15 minutes, 1 hour, 4 hours
                                text: Texts.localizedString(segment.modelData.key)
                                textFormat: Text.PlainText
                                font.pixelSize: QMFont.footnote
                                font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                color: AppColor.textPrimary
                            }

                            TapHandler {
                                onTapped: root.duration = segment.modelData.minutes
                            }
                        }
                    }
                }
            }

            SafetyPrimaryStyle {
                objectName: "startSharingButton"
                width: parent.width
                enabled: !root.model.busy
                title: Texts.featureText("Standort für Freunde freigeben", "Share location with friends")
                onClicked: root.model.startSharing(root.duration)
            }
        }

        Text {
            id: message

            objectName: "friendsMapMessage"
            visible: root.model.message !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model.message
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
            // The column places the text once it shows; reveal it after that.
            onTextChanged: if (message.text !== "") Qt.callLater(root.reveal, message)
        }
    }
}
