import QtQuick
import QtQuick.Controls
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.Profiles

// The signed-in rider's own profile page: the banner (a tap picks a new one, the ellipsis offers its
// removal), the bar with the display-name tool and the menu, the header with names, avatar (a tap
// picks a new one), counters, bio, badges and the two editor chips, and the grid of own videos and
// posts with its pins. It draws the session's record and its OwnProfileState; every action is a
// request to the tab (ProfileView), which owns the navigation and the editors.
//
// (Without "pragma ComponentBehavior: Bound": the tab's StackView creates it with initial
// properties, and Qt 6.4 refuses bound components inside such a root.)
Item {
    id: root

    required property OwnProfileState own
    // The display-name tool is part of the app (its button shows).
    property bool displayNameAvailable: false

    signal menuRequested()
    signal displayNameRequested()
    signal followListRequested(string kind)
    signal avatarPickRequested()
    signal bannerPickRequested()
    signal bannerActionsRequested()
    signal usernameEditorRequested()
    signal bioEditorRequested()
    signal itemRequested(string kind, string itemId, string authorUid, bool ownDetail)

    readonly property var user: AuthViewModel.currentUser
    readonly property string bio: root.user.bio || ""

    QMBackdrop {
        anchors.fill: parent
    }

    EmptyStateView {
        objectName: "signedOut"
        visible: !AuthViewModel.hasCurrentUser
        anchors.fill: parent
        message: Texts.localizedString("Kein Profil geladen.")
        systemImage: "tray"
    }

    Flickable {
        id: scroller

        objectName: "ownProfile"
        visible: AuthViewModel.hasCurrentUser
        anchors.fill: parent
        contentHeight: body.implicitHeight + QMSpacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: body

            width: scroller.width
            spacing: 0

            // The banner: the picture or the placeholder, all of it a picker, and the actions button.
            Item {
                objectName: "banner"
                width: parent.width
                height: 168

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Profilbanner ändern", "Change profile banner")
                Accessible.onPressAction: root.bannerPickRequested()

                QMBannerImage {
                    visible: root.own.bannerImage !== ""
                    anchors.fill: parent
                    url: root.own.bannerImage
                }

                QMBannerPlaceholder {
                    visible: root.own.bannerImage === ""
                    anchors.fill: parent
                    showsHint: true
                }

                TapHandler {
                    onTapped: root.bannerPickRequested()
                }

                Rectangle {
                    objectName: "bannerActions"
                    visible: root.own.hasBanner
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    width: 28
                    height: 28
                    radius: 14
                    color: Qt.rgba(0, 0, 0, 0.4)

                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.featureText("Profilbanner", "Profile banner")
                    Accessible.onPressAction: root.bannerActionsRequested()

                    QMSymbol {
                        anchors.centerIn: parent
                        name: "ellipsis"
                        size: QMFont.caption
                        weight: Font.Bold
                        color: AppColor.onMedia
                    }

                    TapHandler {
                        onTapped: root.bannerActionsRequested()
                    }
                }
            }

            // The bar: the display-name tool on the left, the menu on the right.
            Item {
                objectName: "topBar"
                x: QMSpacing.s
                width: parent.width - 2 * QMSpacing.s
                height: 40 + QMSpacing.xs

                BarButton {
                    objectName: "displayNameButton"
                    visible: root.displayNameAvailable
                    y: QMSpacing.xs
                    symbol: "pencil"
                    symbolSize: 19
                    label: Texts.featureText("Anzeigename ändern", "Change display name")
                    onTapped: root.displayNameRequested()
                }

                BarButton {
                    objectName: "menuButton"
                    y: QMSpacing.xs
                    anchors.right: parent.right
                    symbol: "line.3.horizontal"
                    symbolSize: 20
                    label: Texts.featureText("Menü", "Menu")
                    onTapped: root.menuRequested()
                }
            }

            Column {
                objectName: "header"
                x: QMSpacing.xl
                width: parent.width - 2 * QMSpacing.xl
                topPadding: QMSpacing.s
                bottomPadding: QMSpacing.l
                spacing: QMSpacing.m

                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, avatar.height)

                    Column {
                        id: names

                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - avatar.width - QMSpacing.l
                        spacing: QMSpacing.xs

                        UsernameLabel {
                            objectName: "username"
                            width: parent.width
                            username: root.user.username || ""
                            isVerified: root.user.isVerified === true
                            font: Qt.font({ pixelSize: 26, weight: Font.Bold })
                            color: AppColor.textPrimary
                            uid: root.user.uid || ""
                            greenBadgeUntilEpochMillis: Number(root.user.greenBadgeUntilEpochMillis || 0)
                        }

                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: "@" + (root.user.username || "")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.subheadline
                            color: AppColor.textSecondary
                        }
                    }

                    Item {
                        id: avatar

                        objectName: "avatarPicker"
                        anchors.right: parent.right
                        width: 84
                        height: 84

                        Accessible.role: Accessible.Button
                        Accessible.name: Texts.featureText("Profilbild ändern", "Change profile picture")
                        Accessible.onPressAction: root.avatarPickRequested()

                        AuthorAvatar {
                            anchors.fill: parent
                            avatarUrl: root.user.avatarUrl || ""
                            username: root.user.username || ""
                            size: 84
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 1
                            border.color: AppColor.separator
                        }

                        Rectangle {
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 26
                            height: 26
                            radius: 13
                            gradient: BrandGradient {}
                            border.width: 2
                            border.color: AppColor.background

                            QMSymbol {
                                anchors.centerIn: parent
                                name: "plus"
                                size: QMFont.caption
                                weight: Font.Bold
                                color: AppColor.onBrand
                            }
                        }

                        TapHandler {
                            onTapped: root.avatarPickRequested()
                        }
                    }
                }

                Row {
                    objectName: "counters"
                    spacing: QMSpacing.xxl

                    Counter {
                        objectName: "followingCounter"
                        value: Number(root.user.followingCount || 0)
                        label: Texts.localizedString("Gefolgt")
                        onTapped: root.followListRequested("Gefolgt")
                    }

                    Counter {
                        objectName: "followerCounter"
                        value: Number(root.user.followerCount || 0)
                        label: Texts.localizedString("Follower")
                        onTapped: root.followListRequested("Follower")
                    }

                    Counter {
                        objectName: "likesCounter"
                        value: root.own.likeTotal
                        label: Texts.localizedString("Likes")
                        linked: false
                    }
                }

                ProfileBio {
                    objectName: "bio"
                    visible: root.bio !== ""
                    width: parent.width
                    bioText: root.bio
                }

                CommunityBadgeRow {
                    width: parent.width
                    badges: root.user.profileBadges || []
                }

                Flow {
                    width: parent.width
                    spacing: QMSpacing.s

                    Chip {
                        objectName: "usernameChip"
                        enabled: root.own.usernameChangeAllowed
                        text: root.own.usernameChangeAllowed
                              ? Texts.featureText("Benutzername ändern", "Change username")
                              : Texts.featureText("Wieder änderbar am ", "Change again on ") + root.own.usernameChangeDate
                        onTapped: root.usernameEditorRequested()
                    }

                    Chip {
                        objectName: "bioChip"
                        text: root.bio !== "" ? Texts.featureText("Bio bearbeiten", "Edit bio")
                                              : Texts.featureText("Bio hinzufügen", "Add bio")
                        onTapped: root.bioEditorRequested()
                    }
                }
            }

            ProfileMediaGrid {
                x: QMSpacing.s
                width: parent.width - 2 * QMSpacing.s
                model: root.own.media
                onItemOpened: (kind, itemId, authorUid, ownDetail) => root.itemRequested(kind, itemId, authorUid, ownDetail)
                onSpotlightToggled: (kind, itemId) => root.own.startToggleSpotlight(kind, itemId)
            }
        }
    }

    component BarButton: Item {
        id: barButton

        required property string symbol
        required property real symbolSize
        required property string label

        signal tapped()

        width: 40
        height: 40

        Accessible.role: Accessible.Button
        Accessible.name: barButton.label
        Accessible.onPressAction: barButton.tapped()

        QMSymbol {
            anchors.centerIn: parent
            name: barButton.symbol
            size: barButton.symbolSize
            weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        TapHandler {
            onTapped: barButton.tapped()
        }
    }

    component Counter: Column {
        id: counter

        required property double value
        required property string label
        property bool linked: true

        signal tapped()

        Text {
            text: Number(counter.value).toFixed(0)
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            text: counter.label
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        TapHandler {
            enabled: counter.linked
            onTapped: counter.tapped()
        }
    }

    component Chip: Rectangle {
        id: chip

        property string text

        signal tapped()

        width: Math.min(chipText.implicitWidth + 2 * QMSpacing.m, parent ? parent.width : chipText.implicitWidth)
        height: chipText.implicitHeight + 14
        radius: height / 2
        antialiasing: true
        color: AppColor.surface

        Accessible.role: Accessible.Button
        Accessible.name: chip.text
        Accessible.onPressAction: if (chip.enabled) chip.tapped()

        Text {
            id: chipText

            anchors.centerIn: parent
            width: Math.min(implicitWidth, chip.width - 2 * QMSpacing.m)
            elide: Text.ElideRight
            text: chip.text
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: chip.enabled ? AppColor.textPrimary : AppColor.textSecondary
        }

        TapHandler {
            onTapped: chip.tapped()
        }
    }
}
