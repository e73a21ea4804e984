pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.Profiles
import Quillmere.Safety
import Quillmere.Partners

// The community tools, one per mode: "name" changes the rider's display name (once in 24 hours),
// "blocked" lists the blocked profiles and releases them, "badges" lists the community badges and,
// without a target, creates new ones, or with a target awards and withdraws them for that rider.
// The screen checks no role: who may open which mode is the opener's decision. Pushed onto a
// StackView it pops itself; alone it asks its host through `closed`.
SafetyPage {
    id: root

    // "name", "blocked" or "badges".
    property string mode: "name"
    // The signed-in rider's fields as they were when the screen opened; empty from the moderation
    // console.
    property var user: ({})
    // The rider whose badges are awarded or withdrawn; empty for none.
    property string targetUid
    // The text field's content: the display name, or the new badge's name.
    property string draft
    readonly property CommunityToolsModel vm: model

    // Outside a StackView: the host closes the screen.
    signal closed()

    function close() {
        const view = root.StackView.view;
        if (view)
            view.pop();
        else
            root.closed();
    }

    function appear() {
        root.draft = root.vm.initialName(root.mode, root.user || {});
        root.vm.start(root.mode, root.targetUid);
    }

    title: root.mode === "name" ? Texts.featureText("Anzeigename", "Display name")
         : root.mode === "blocked" ? Texts.featureText("Blockierte Nutzer", "Blocked profiles")
         : Texts.featureText("Community-Abzeichen", "Community badges")
    canGoBack: true
    onBack: root.close()

    CommunityToolsModel {
        id: model

        onNameSaved: root.close()
        onBadgeCreated: root.draft = ""
    }

    Component.onCompleted: if (root.visible) root.appear()
    onVisibleChanged: if (root.visible) root.appear()

    Column {
        width: parent.width
        spacing: QMSpacing.l

        QMActivityIndicator {
            objectName: "progress"
            visible: root.vm.busy
            color: AppColor.accent
        }

        Text {
            objectName: "errorText"
            width: parent.width
            visible: root.vm.error !== ""
            text: root.vm.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.subheadline
            color: AppColor.errorText
        }

        // Display name.
        Column {
            width: parent.width
            spacing: QMSpacing.l
            visible: root.mode === "name"

            Text {
                width: parent.width
                text: Texts.featureText("Dein Anzeigename muss nicht eindeutig sein. Du kannst ihn alle 24 Stunden ändern. Deine eindeutige @Benutzername bleibt erhalten.",
                                        "Your display name does not have to be unique. Change it once every 24 hours. Your unique @username stays the same.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            QuillmereTextField {
                objectName: "nameField"
                width: parent.width
                label: Texts.featureText("Anzeigename", "Display name")
                capitalization: TextFieldInput.Never
                text: root.draft
                onTextEdited: root.draft = text
            }

            NameLengthProblem {
                objectName: "nameTooLong"
                text: root.vm.nameLengthProblem(root.draft)
            }

            Text {
                id: nextChange

                objectName: "nextChange"
                width: parent.width
                // Read each time the screen is drawn: nothing redraws it when the moment passes.
                text: root.vm.nextNameChangeText(root.user || {})
                visible: text !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            QuillmerePrimaryButton {
                objectName: "saveName"
                width: parent.width
                title: Texts.featureText("Speichern", "Save")
                isEnabled: !root.vm.busy && root.vm.isValidName(root.draft) && nextChange.text === ""
                onAction: root.vm.saveName(root.draft)
            }
        }

        // Blocked profiles.
        Column {
            width: parent.width
            spacing: QMSpacing.l
            visible: root.mode === "blocked"

            Text {
                objectName: "noneBlocked"
                width: parent.width
                visible: !root.vm.busy && root.vm.blocked.length === 0
                text: Texts.featureText("Du hast niemanden blockiert.", "You have not blocked anyone.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.body
                color: AppColor.textSecondary
            }

            Repeater {
                model: root.vm.blocked

                Column {
                    id: blockedRow

                    required property var modelData

                    objectName: "blockedRow"
                    width: parent.width
                    spacing: QMSpacing.s

                    UsernameLabel {
                        width: parent.width
                        username: blockedRow.modelData.hasUser ? blockedRow.modelData.username
                                                               : Texts.featureText("Gelöschtes Profil", "Deleted profile")
                        // A deleted profile has no handle to prefix.
                        prefix: blockedRow.modelData.hasUser ? "@" : ""
                        uid: blockedRow.modelData.id
                        font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        visible: blockedRow.modelData.hasUser
                        text: "@" + blockedRow.modelData.username
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    QuillmereSecondaryButton {
                        objectName: "unblock"
                        width: parent.width
                        title: Texts.featureText("Entblockieren", "Unblock")
                        isEnabled: !root.vm.busy
                        turnsInPlace: true
                        onAction: root.vm.startUnblock(blockedRow.modelData.id)
                    }
                }
            }
        }

        // Community badges.
        Column {
            width: parent.width
            spacing: QMSpacing.l
            visible: root.mode === "badges"

            Text {
                width: parent.width
                text: Texts.featureText("Nur vom Admin vergebene Community-Abzeichen. Keine offizielle Verifizierung.",
                                        "Community badges awarded only by the admin. They do not indicate official verification.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            Column {
                objectName: "createBadge"
                width: parent.width
                spacing: QMSpacing.m
                visible: root.targetUid === ""

                QuillmereTextField {
                    objectName: "badgeName"
                    width: parent.width
                    label: Texts.featureText("Abzeichenname", "Badge name")
                    capitalization: TextFieldInput.Never
                    text: root.draft
                    onTextEdited: root.draft = text
                }

                NameLengthProblem {
                    objectName: "badgeNameTooLong"
                    text: root.vm.nameLengthProblem(root.draft)
                }

                Item {
                    objectName: "pickPicture"
                    width: parent.width
                    height: Math.max(44, pickRow.implicitHeight)
                    enabled: !root.vm.busy
                    opacity: enabled ? 1 : 0.5

                    Accessible.role: Accessible.Button
                    Accessible.name: pickLabel.text
                    Accessible.onPressAction: if (enabled) picker.open()

                    Row {
                        id: pickRow

                        anchors.verticalCenter: parent.verticalCenter
                        spacing: QMSpacing.s

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "photo.on.rectangle"
                            size: QMFont.body
                            color: AppColor.accent
                        }

                        Text {
                            id: pickLabel

                            anchors.verticalCenter: parent.verticalCenter
                            text: root.vm.pictureBase64 === "" ? Texts.featureText("Bild auswählen", "Select image")
                                                              : Texts.featureText("Bild ausgewählt – ändern", "Image selected – change")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.body
                            color: AppColor.accent
                        }
                    }

                    TapHandler {
                        onTapped: picker.open()
                    }
                }

                QuillmerePrimaryButton {
                    objectName: "createBadgeButton"
                    width: parent.width
                    title: Texts.featureText("Abzeichen erstellen", "Create badge")
                    isEnabled: !root.vm.busy && root.vm.pictureBase64 !== "" && root.vm.isValidName(root.draft)
                    onAction: root.vm.createBadge(root.draft)
                }
            }

            Repeater {
                model: root.vm.badges

                Column {
                    id: badgeEntry

                    required property var modelData
                    readonly property bool held: root.vm.awarded.indexOf(badgeEntry.modelData.id) >= 0

                    objectName: "badgeEntry"
                    width: parent.width
                    spacing: QMSpacing.s

                    CommunityBadgeRow {
                        width: parent.width
                        badges: [badgeEntry.modelData]
                    }

                    QuillmereSecondaryButton {
                        objectName: "toggleBadge"
                        width: parent.width
                        visible: root.targetUid !== ""
                        title: badgeEntry.held ? Texts.featureText("Entziehen", "Remove") : Texts.featureText("Verleihen", "Award")
                        isEnabled: !root.vm.busy
                        turnsInPlace: true
                        onAction: root.vm.toggleBadge(root.targetUid, badgeEntry.modelData.id)
                    }
                }
            }
        }
    }

    // Why the name's button is greyed out while the name is too long (an empty field says so itself):
    // the text of CommunityToolsModel.nameLengthProblem(), shown while there is one.
    component NameLengthProblem: Text {
        width: parent ? parent.width : 0
        visible: text !== ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.footnote
        color: AppColor.errorText
    }

    FilePickerDialog {
        id: picker

        nameFilters: [Texts.featureText("Bilder", "Images") + " (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: root.vm.renderPicture(selectedFile)
    }
}
