import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Accounts
import Quillmere.Moderation

// The moderation console in two modes. As the report queue (`reportsOnly`) it lists the open
// content reports with the buttons that resolve them and a link to each report's detail; as the
// user console it searches riders by username and offers the verified tick, the moderator role,
// the ban and the community badges on one card per rider. It loads each time it comes into view,
// also when the rider returns from a screen it pushed. Pushed onto a StackView it pushes its own
// screens there; alone it asks its host through the signals below.
//
// The file runs without "pragma ComponentBehavior: Bound": under Qt 6.4 the list's header, footer and
// delegates, which reach this screen's ids, then fail to instantiate ("Component is not ready").
Item {
    id: root

    // The report queue rather than the user console.
    property bool reportsOnly: false
    // The signed-in rider is the administrator (the only one who bans).
    readonly property bool isAdmin: AuthViewModel.currentUser.role === "ADMIN"
    // The search field's text.
    property string query
    // The rider (a row of `vm.users`) whose moderator role the dialog asks about; null for none.
    property var moderatorTarget: null
    // The console's state, owned by this screen.
    readonly property AdminViewModel vm: consoleModel

    // Outside a StackView: the host shows the detail of `report` (a row of `vm.reports`).
    signal detailRequested(var report)
    // The host shows the community badges of the rider `uid`.
    signal communityBadgesRequested(string uid)
    // Outside a StackView: the host shows the moderators' list of hazard reports.
    signal hazardModerationRequested()

    // The moderators' hazard list, from the hazards part of the app; the console offers it only
    // where the build has it.
    readonly property Component hazardModeration: {
        const component = Qt.createComponent("qrc:/qt/qml/Quillmere/Hazards/qml/HazardModerationView.qml");
        return component.status === Component.Ready ? component : null;
    }

    // The community tools' screen.
    readonly property url communityToolsView: "qrc:/qt/qml/Quillmere/Partners/qml/CommunityToolsView.qml"

    // Fills "%1", "%2" ... of a translated template in one pass, so that a value holding "%2" stays
    // as written.
    function fill(template: string, values: var): string {
        return template.replace(/%(\d)/g, (match, digit) => {
            const value = values[Number(digit) - 1];
            return value === undefined ? match : String(value);
        });
    }

    function appear() {
        if (root.reportsOnly)
            root.vm.startLoadReports();
        else
            root.vm.startSearch(root.query);
    }

    function openHazardModeration() {
        const view = root.StackView.view;
        if (view)
            view.push(root.hazardModeration);
        else
            root.hazardModerationRequested();
    }

    // The community badges of the rider `uid`: the community tools in mode "badges" with that rider
    // as target, pushed when the console sits on a StackView (the tools belong to a module above
    // this one, so they are named by their file).
    function openCommunityBadges(uid: string) {
        const view = root.StackView.view;
        if (view)
            view.push(root.communityToolsView, { mode: "badges", user: ({}), targetUid: uid });
        else
            root.communityBadgesRequested(uid);
    }

    function openDetail(report: var) {
        const view = root.StackView.view;
        if (view) {
            view.push(detailPage, { report: report, canBan: root.isAdmin, resolver: root.vm });
        } else {
            root.detailRequested(report);
        }
    }

    // Loads when the screen is first shown and again each time it comes back to the top.
    property bool leftOnce: false
    Component.onCompleted: root.appear()
    StackView.onDeactivated: root.leftOnce = true
    StackView.onActivated: if (root.leftOnce) root.appear()

    AdminViewModel {
        id: consoleModel
    }

    Component {
        id: detailPage

        ReportedContentDetailView {}
    }

    QMBackdrop {
        anchors.fill: parent
    }

    ModerationHeader {
        id: header

        width: parent.width
        page: root
        // The queue's count stands in its title: a heading under the bar would only repeat it.
        title: root.reportsOnly ? root.fill(Texts.localizedString("Gemeldete Inhalte (%1)"), [root.vm.reports.length])
                                : Texts.localizedString("Moderation")
    }

    Column {
        id: top

        anchors.top: header.bottom
        width: parent.width
        spacing: 12

        ModerationLink {
            objectName: "hazardModerationLink"
            visible: root.hazardModeration !== null
            x: 16
            symbol: "exclamationmark.triangle"
            text: Texts.featureText("Meldungen moderieren", "Moderate reports")
            onActivated: root.openHazardModeration()
        }

        QuillmereTextField {
            objectName: "searchField"
            visible: !root.reportsOnly
            x: 16
            width: parent.width - 32
            label: "Nutzername suchen"
            capitalization: TextFieldInput.Never
            text: root.query
            onTextEdited: {
                root.query = text;
                root.vm.startSearch(root.query);
            }
            onAccepted: root.vm.startSearch(root.query)
        }

        QMActivityIndicator {
            objectName: "loadingIndicator"
            visible: root.vm.isLoading
            anchors.horizontalCenter: parent.horizontalCenter
            color: AppColor.paletteAccent
        }
    }

    ListView {
        id: reportList

        objectName: "reportList"
        visible: root.reportsOnly
        anchors.top: top.bottom
        anchors.topMargin: (top.height > 0 ? 12 : 0) + toast.shownHeight
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 10
        model: root.reportsOnly ? root.vm.reports : []
        ScrollIndicator.vertical: ScrollIndicator {}

        // Pull to refresh.
        onDragEnded: if (verticalOvershoot < -60) root.vm.startLoadReports()

        footer: Text {
            objectName: "emptyQueue"
            visible: root.vm.reports.length === 0
            width: reportList.width
            height: visible ? implicitHeight + 16 : 0
            horizontalAlignment: Text.AlignHCenter
            text: Texts.localizedString("Keine offenen Meldungen")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.textSecondary
        }

        delegate: Rectangle {
            id: card

            required property var modelData
            readonly property var actions: root.vm.cardActions(card.modelData.type, root.isAdmin)

            objectName: "reportCard"
            x: 16
            width: reportList.width - 32
            height: cardColumn.implicitHeight + 2 * 14
            radius: QMRadius.m
            antialiasing: true
            color: AppColor.card

            Column {
                id: cardColumn

                x: 14
                y: 14
                width: card.width - 28
                spacing: 9

                Text {
                    objectName: "reportSubject"
                    width: parent.width
                    text: root.fill(Texts.localizedString("%1 · gemeldet von @%2"),
                                    [root.vm.typeLabel(card.modelData.type), card.modelData.reporter])
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                ModerationLink {
                    objectName: "openOriginal"
                    symbol: "arrow.up.right.square"
                    text: Texts.featureText("Originalinhalt öffnen", "Open original content")
                    onActivated: root.openDetail(card.modelData)
                }

                ModerationCaption {
                    width: parent.width
                    text: root.fill(Texts.localizedString("Grund: %1"), [card.modelData.reason])
                }

                ModerationCaption {
                    visible: card.modelData.excerpt.length > 0
                    width: parent.width
                    text: card.modelData.excerpt
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }

                // One above the other, as in the user console: side by side the German labels do not
                // fit a phone's width.
                Repeater {
                    model: card.actions

                    QuillmereSecondaryButton {
                        required property var modelData

                        objectName: "action_" + modelData.action
                        width: cardColumn.width
                        title: modelData.label
                        isDestructive: modelData.destructive
                        onAction: root.vm.startResolve(card.modelData, modelData.action)
                    }
                }
            }
        }
    }

    ListView {
        id: userList

        objectName: "userList"
        visible: !root.reportsOnly
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 10
        model: root.reportsOnly ? [] : root.vm.users
        ScrollIndicator.vertical: ScrollIndicator {}

        delegate: Rectangle {
            id: userCard

            required property var user
            readonly property bool isAdminAccount: userCard.user.role === "ADMIN"

            objectName: "userCard"
            x: 16
            width: userList.width - 32
            height: userColumn.implicitHeight + 2 * 14
            radius: QMRadius.m
            antialiasing: true
            color: AppColor.card

            Column {
                id: userColumn

                x: 14
                y: 14
                width: userCard.width - 28
                spacing: 10

                Row {
                    spacing: 8

                    UsernameLabel {
                        username: userCard.user.username
                        isVerified: userCard.user.isVerified
                        font: Qt.font({ pixelSize: QMFont.headline, weight: Font.DemiBold })
                        color: AppColor.textPrimary
                        uid: userCard.user.uid
                    }

                    QMSymbol {
                        objectName: "bannedMark"
                        visible: userCard.user.isBanned
                        anchors.verticalCenter: parent.verticalCenter
                        name: "nosign"
                        size: QMFont.headline
                        color: AppColor.error
                    }
                }

                ModerationCaption {
                    width: parent.width
                    text: "@" + userCard.user.username
                }

                Flow {
                    visible: userCard.user.profileBadges.length > 0
                    width: parent.width
                    spacing: 6

                    Repeater {
                        model: userCard.user.profileBadges

                        QMBadge {
                            required property var modelData

                            text: modelData.name
                        }
                    }
                }

                ModerationLink {
                    objectName: "awardBadges"
                    symbol: "rosette"
                    text: Texts.featureText("Community-Abzeichen vergeben", "Award community badges")
                    onActivated: root.openCommunityBadges(userCard.user.uid)
                }

                ModerationCaption {
                    width: parent.width
                    text: userCard.user.email
                }

                QuillmereChip {
                    id: adminChip

                    objectName: "adminChip"
                    visible: userCard.isAdminAccount
                    title: "Admin"
                    isSelected: true
                    hasAction: false
                    isOnDark: true
                }

                QuillmereChip {
                    id: moderatorChip

                    objectName: "moderatorChip"
                    visible: !userCard.isAdminAccount && userCard.user.isModerator
                    title: Texts.featureText("Moderator", "Moderator")
                    isSelected: true
                    hasAction: false
                    isOnDark: true
                }

                QuillmereSecondaryButton {
                    objectName: "moderatorButton"
                    visible: !userCard.isAdminAccount
                    width: parent.width
                    title: userCard.user.isModerator
                           ? Texts.featureText("Moderator-Rolle entziehen", "Remove moderator role")
                           : Texts.featureText("Zum Moderator ernennen", "Make moderator")
                    onAction: root.moderatorTarget = userCard.user
                }

                // One above the other: side by side the German labels do not fit a phone's width.
                Column {
                    width: parent.width
                    spacing: 10

                    QuillmereSecondaryButton {
                        objectName: "tickButton"
                        width: parent.width
                        title: userCard.user.isVerified ? "Häkchen entziehen" : "Häkchen vergeben"
                        turnsInPlace: true
                        onAction: root.vm.startToggleVerified(userCard.user.uid)
                    }

                    // The backend refuses a ban of oneself.
                    QuillmereSecondaryButton {
                        objectName: "banButton"
                        visible: userCard.user.uid !== AuthViewModel.currentUser.uid
                        width: parent.width
                        title: userCard.user.isBanned ? "Entsperren" : "Sperren"
                        isDestructive: !userCard.user.isBanned
                        turnsInPlace: true
                        onAction: root.vm.startToggleBanned(userCard.user.uid)
                    }
                }
            }
        }
    }

    // Just below the link and the search: the hazard reports' link and the field stay in sight and
    // within reach. The report queue moves down to make room for it, so that it covers no card (an
    // answered card leaves the queue anyway); the riders' cards stay where the moderator's finger is,
    // and their buttons, which sit at a card's foot, stay in sight when their toast comes.
    ToastModifier {
        id: toast

        anchors.fill: parent
        atTop: true
        topOffset: top.y + top.height + QMSpacing.s
        target: root.vm
        property: "toast"
    }

    // Asks before the moderator role of `moderatorTarget` changes; any way out of it clears the target.
    Item {
        id: dialog

        readonly property var target: root.moderatorTarget
        readonly property bool appoint: dialog.target !== null && !dialog.target.isModerator

        objectName: "moderatorDialog"
        anchors.fill: parent
        visible: dialog.target !== null

        QMScrim {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.4)
            onTapped: root.moderatorTarget = null
        }

        // Escape is a way out too, wherever the keyboard is.
        Shortcut {
            sequences: [StandardKey.Cancel]
            enabled: dialog.visible
            onActivated: root.moderatorTarget = null
        }

        // The role changes at once: the SOS countdown or a received alert, whose button lies over
        // this question's, takes it away as it opens.
        Connections {
            target: ModalLayers

            function onUrgentShownChanged() {
                if (ModalLayers.urgentShown)
                    root.moderatorTarget = null;
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: QMSpacing.l
            height: dialogColumn.implicitHeight + 2 * QMSpacing.l
            radius: QMRadius.l
            antialiasing: true
            color: AppColor.card

            QMPressBarrier {
                anchors.fill: parent
            }

            Column {
                id: dialogColumn

                x: QMSpacing.l
                y: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                spacing: QMSpacing.m

                Text {
                    objectName: "dialogTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: dialog.target === null ? ""
                          : root.fill(dialog.appoint ? Texts.featureText("@%1 zum Moderator ernennen?", "Make @%1 a moderator?")
                                                     : Texts.featureText("@%1 die Moderator-Rolle entziehen?",
                                                                         "Remove moderator role from @%1?"),
                                      [dialog.target.username])
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                Text {
                    visible: dialog.appoint
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Texts.featureText(
                              "Moderatoren sehen gemeldete Inhalte und können sie freigeben, verdecken oder löschen. Konten sperren kann weiterhin nur der Admin.",
                              "Moderators see reported content and can approve, hide or delete it. Only the admin can ban accounts.")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                QuillmereSecondaryButton {
                    objectName: "confirmModerator"
                    width: parent.width
                    title: dialog.appoint ? Texts.featureText("Ernennen", "Appoint")
                                          : Texts.featureText("Rolle entziehen", "Remove role")
                    isDestructive: !dialog.appoint
                    onAction: {
                        const uid = dialog.target.uid;
                        root.moderatorTarget = null;
                        root.vm.startToggleModerator(uid);
                    }
                }

                QuillmereSecondaryButton {
                    objectName: "cancelModerator"
                    width: parent.width
                    title: Texts.featureText("Abbrechen", "Cancel")
                    onAction: root.moderatorTarget = null
                }
            }
        }
    }

}
