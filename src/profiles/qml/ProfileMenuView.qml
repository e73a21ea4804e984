import QtQuick
import QtQuick.Controls
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Profiles
import Quillmere.Safety

// The settings menu of the profile tab: messages, account, privacy, appearance, colour theme, help,
// the administration group for moderators and the administrator, and log-out and account deletion
// behind confirmations. The rows come from ProfileMenuState (rebuilt when the rider's role or
// moderator flag changes); a row asks the tab to open its screen through `rowOpened`.
//
// (Without "pragma ComponentBehavior: Bound": the tab's StackView creates it, and Qt 6.4 refuses
// bound components of the Repeater's delegates inside such a root.)
Item {
    id: root

    signal back()
    // A row was tapped: a map of "view", "properties", "ownBar", "title" (see ProfileMenuState).
    signal rowOpened(var row)

    // "Wirklich ausloggen?", as the log-out row asks it.
    function confirmLogout() {
        logoutConfirmation.open();
    }

    readonly property ProfileMenuState menu: ProfileMenuState {}

    QMBackdrop {
        anchors.fill: parent
    }

    ProfileNavigationBar {
        id: bar

        width: root.width
        title: Texts.featureText("Menü", "Menu")
        onBack: root.back()
    }

    Flickable {
        id: scroller

        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        contentHeight: groups.implicitHeight + QMSpacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: groups

            objectName: "menuGroups"
            width: scroller.width
            spacing: 0

            Repeater {
                model: root.menu.groups

                Column {
                    id: group

                    required property var modelData

                    objectName: "group_" + group.modelData.kind
                    width: groups.width
                    spacing: 0

                    QMSectionHeader {
                        width: parent.width
                        title: group.modelData.title
                    }

                    QMGroup {
                        width: parent.width

                        Loader {
                            sourceComponent: group.modelData.kind === "appearance" ? appearancePicker
                                           : group.modelData.kind === "palette" ? palettePicker
                                           : group.modelData.kind === "signOut" ? signOutRows : rowList
                            property var rows: group.modelData.rows
                        }
                    }
                }
            }
        }
    }

    Component {
        id: rowList

        Column {
            id: list

            width: parent ? parent.width : 0

            Repeater {
                model: list.parent ? list.parent.rows : []

                Column {
                    id: entry

                    required property var modelData
                    required property int index

                    width: list.width

                    QMDivider {
                        visible: entry.index > 0
                        width: parent.width
                        inset: 58
                    }

                    QMListRow {
                        objectName: "row_" + entry.modelData.id
                        width: parent.width
                        icon: entry.modelData.symbol
                        title: entry.modelData.title
                        subtitle: entry.modelData.subtitle
                        tint: AppColor.paletteAccent
                        showsChevron: true

                        Accessible.role: Accessible.Link
                        Accessible.name: entry.modelData.title
                        Accessible.onPressAction: root.rowOpened(entry.modelData)

                        TapHandler {
                            onTapped: root.rowOpened(entry.modelData)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: appearancePicker

        Item {
            objectName: "appearancePicker"
            width: parent ? parent.width : 0
            height: segments.height + 2 * QMSpacing.m

            Accessible.role: Accessible.PageTabList
            Accessible.name: Texts.featureText("Darstellung", "Appearance")

            Rectangle {
                id: segments

                x: QMSpacing.m
                y: QMSpacing.m
                width: parent.width - 2 * QMSpacing.m
                height: 34
                radius: 9
                color: AppColor.surfaceMuted

                Row {
                    anchors.fill: parent
                    anchors.margins: 2

                    Repeater {
                        model: AppearanceSetting.allCases

                        Rectangle {
                            id: segment

                            required property string modelData

                            readonly property bool chosen: AppearanceSetting.current === segment.modelData

                            objectName: "appearance_" + segment.modelData
                            width: (segments.width - 4) / 3
                            height: segments.height - 4
                            radius: 7
                            color: segment.chosen ? AppColor.card : "transparent"

                            Accessible.role: Accessible.PageTab
                            Accessible.name: label.text
                            Accessible.checked: segment.chosen
                            Accessible.onPressAction: AppearanceSetting.choose(segment.modelData)

                            Text {
                                id: label

                                anchors.centerIn: parent
                                text: AppearanceSetting.label(segment.modelData)
                                textFormat: Text.PlainText
                                font.pixelSize: QMFont.footnote
                                font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                color: AppColor.textPrimary
                            }

                            TapHandler {
                                onTapped: AppearanceSetting.choose(segment.modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: palettePicker

        QMPalettePicker {
            width: parent ? parent.width : 0
        }
    }

    Component {
        id: signOutRows

        Column {
            width: parent ? parent.width : 0

            QMListRow {
                objectName: "logoutRow"
                width: parent.width
                icon: "rectangle.portrait.and.arrow.right"
                title: Texts.featureText("Ausloggen", "Log out")
                tint: AppColor.textSecondary

                Accessible.role: Accessible.Button
                Accessible.name: title
                Accessible.onPressAction: root.confirmLogout()

                TapHandler {
                    onTapped: root.confirmLogout()
                }
            }

            QMDivider {
                width: parent.width
                inset: 58
            }

            QMListRow {
                objectName: "deleteRow"
                width: parent.width
                enabled: !AuthViewModel.isDeletingAccount
                icon: "trash"
                title: AuthViewModel.isDeletingAccount ? Texts.featureText("Wird gelöscht …", "Deleting …")
                                                       : Texts.featureText("Konto löschen", "Delete account")
                tint: AppColor.error

                Accessible.role: Accessible.Button
                Accessible.name: title
                Accessible.onPressAction: if (enabled) deleteConfirmation.open()

                TapHandler {
                    onTapped: deleteConfirmation.open()
                }
            }
        }
    }

    ConfirmationSheet {
        id: logoutConfirmation

        objectName: "logoutConfirmation"
        sheet: ({
            title: Texts.featureText("Wirklich ausloggen?", "Log out now?"),
            // The server keeps the rider's alert; only this device stops sharing until they are back.
            message: RideSafetyMonitor.hasAlert
                     ? Texts.featureText("Deine Sicherheitsmeldung läuft weiter. Melde dich wieder an, um deinen Standort zu teilen und sie zu beenden.",
                                         "Your safety alert keeps running. Sign in again to share your location and to end it.")
                     : "",
            confirm: Texts.featureText("Ausloggen", "Log out"),
            destructive: true
        })
        // Signing out replaces the whole screen: it waits until the tap has reached every handler
        // under the finger, which would otherwise find their items gone from the window.
        onConfirmed: Qt.callLater(() => AuthViewModel.logout())
    }

    ConfirmationSheet {
        id: deleteConfirmation

        objectName: "deleteConfirmation"
        sheet: ({
            title: Texts.featureText("Konto endgültig löschen?", "Delete account permanently?"),
            message: Texts.featureText("Dein Profil, alle deine Videos und Beiträge, deine Kommentare, dein Profilbild und deine Follower-Beziehungen werden sofort und unwiderruflich gelöscht.",
                                       "Your profile, all videos and posts, comments, profile picture and follower relationships are deleted immediately and permanently."),
            confirm: Texts.featureText("Konto löschen", "Delete account"),
            destructive: true
        })
        onConfirmed: AuthViewModel.startDeleteAccount()
    }
}
