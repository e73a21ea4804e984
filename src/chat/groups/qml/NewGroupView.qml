pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design

// The founding of a group: its name (at most 60 characters as a reader counts them), a choice
// among the riders of the rider's accepted chats, and the button that creates it. The name and the
// choice are checked only when the button is tapped; a refusal shows as the error toast. A created
// group's chat takes this screen's place: the way back leads past it, and no second tap on
// "Create" makes the group again.
Item {
    id: root

    readonly property GroupCreateViewModel model: vm
    // The group name being typed.
    readonly property alias name: nameField.text
    readonly property int nameLimit: 60

    signal back()
    // The group was made: its chat should open in this screen's place.
    signal groupCreated(string groupId)

    GroupCreateViewModel {
        id: vm

        onCreatedGroupIdChanged: if (vm.createdGroupId !== "") root.groupCreated(vm.createdGroupId)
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
        title: Texts.featureText("Neue Gruppe", "New group")
        onBack: root.back()
    }

    Rectangle {
        id: nameBox

        anchors.top: bar.bottom
        anchors.topMargin: QMSpacing.l
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        height: nameField.implicitHeight
        radius: 12
        color: AppColor.surface

        TextField {
            id: nameField

            objectName: "nameField"
            anchors.fill: parent
            leftPadding: QMSpacing.m + 2
            rightPadding: QMSpacing.m + 2
            topPadding: 9
            bottomPadding: 9
            placeholderText: Texts.featureText("Gruppenname", "Group name")
            placeholderTextColor: AppColor.textSecondary
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
            background: null
            onTextChanged: nameLimitKeeper.check()

            // What is typed past the limit is refused where it is typed; the cursor stays.
            TextLimit {
                id: nameLimitKeeper

                target: nameField
                maximum: root.nameLimit
            }
        }
    }

    Text {
        id: nameLimitNote

        objectName: "nameLimitNote"
        anchors.top: nameBox.bottom
        anchors.topMargin: QMSpacing.xs
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        visible: nameLimitKeeper.reached
        text: nameLimitKeeper.message
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Item {
        id: memberArea

        anchors.top: nameLimitNote.visible ? nameLimitNote.bottom : nameBox.bottom
        anchors.topMargin: QMSpacing.l
        anchors.bottom: createButton.top
        anchors.bottomMargin: QMSpacing.l
        width: root.width

        EmptyStateView {
            objectName: "contactsEmpty"
            anchors.fill: parent
            visible: vm.contacts.length === 0
            systemImage: "person.badge.plus"
            message: Texts.featureText("Du hast noch keine angenommenen Chats. Lade zuerst jemanden zum Chatten ein, bevor du eine Gruppe erstellst.",
                                       "You don't have any accepted chats yet. Invite someone to chat first before creating a group.")
        }

        Text {
            id: header

            visible: vm.contacts.length > 0
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 6
            bottomPadding: 6
            text: Texts.featureText("Mitglieder auswählen", "Select members")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        ListView {
            objectName: "contactList"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: vm.contacts.length > 0
            clip: true
            model: vm.contacts
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: contactRow

                required property var modelData
                readonly property bool chosen: vm.selected.indexOf(contactRow.modelData.uid) >= 0

                objectName: "contactRow"
                width: ListView.view.width
                height: 44 + 2 * 10 + 0.5

                Accessible.role: Accessible.CheckBox
                Accessible.name: "@" + contactRow.modelData.username
                Accessible.checked: contactRow.chosen
                Accessible.onPressAction: vm.toggle(contactRow.modelData.uid)

                AuthorAvatar {
                    id: avatar

                    x: 16
                    y: 10
                    avatarUrl: contactRow.modelData.avatarUrl
                    username: contactRow.modelData.username
                    size: 44
                }

                UsernameLabel {
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: check.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: avatar.verticalCenter
                    username: contactRow.modelData.username
                    isVerified: contactRow.modelData.isVerified
                    font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
                    color: AppColor.textPrimary
                    prefix: "@"
                    uid: contactRow.modelData.uid
                }

                Rectangle {
                    id: check

                    objectName: "checkMark"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: avatar.verticalCenter
                    width: 24
                    height: 24
                    radius: 12
                    color: AppColor.surface
                    // The empty circle would vanish on the light backdrop without its rim.
                    border.width: contactRow.chosen ? 0 : 1
                    border.color: AppColor.separator

                    Rectangle {
                        anchors.fill: parent
                        visible: contactRow.chosen
                        radius: parent.radius
                        gradient: BrandGradient {}
                    }

                    QMSymbol {
                        anchors.centerIn: parent
                        visible: contactRow.chosen
                        name: "checkmark"
                        size: QMFont.caption
                        weight: Font.Bold
                        color: AppColor.onBrand
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    x: 72
                    width: parent.width - x
                    height: 0.5
                    color: AppColor.separator
                }

                TapHandler {
                    onTapped: vm.toggle(contactRow.modelData.uid)
                }
            }
        }
    }

    QuillmerePrimaryButton {
        id: createButton

        objectName: "createButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QMSpacing.l
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        title: Texts.featureText("Gruppe erstellen", "Create group")
        isLoading: vm.busy
        isEnabled: vm.contacts.length > 0
        onAction: vm.create(nameField.text)
    }

    ToastModifier {
        anchors.fill: parent
        target: vm
        property: "error"
        isError: true
    }
}
