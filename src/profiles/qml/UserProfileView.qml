import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Moderation
import Quillmere.Profiles

// Another rider's profile: banner, names, bio, badges, counters, vehicle interests, the follow,
// block, friend and message actions, the report button and the media grid. Its state and actions are
// its own UserProfileViewModel's; it loads each time it comes on screen. The host's navigation
// answers the requests it emits.
//
// (Without "pragma ComponentBehavior: Bound": the screen is made with initial properties by its
// host, and Qt 6.4's Loader refuses to create bound components inside such a root.)
//
//     UserProfileView { uid: rider; onBack: stack.pop(); onFollowListRequested: kind => ... }
Item {
    id: root

    // The rider shown.
    required property string uid
    // Shows the back button.
    property bool canGoBack: true
    // The one-to-one chat can be opened (the chat's screen is part of the app).
    property bool chatAvailable: false
    // Loads whenever the screen comes on screen; false keeps the first state (the screen pictures).
    property bool loadsOnShow: true

    signal back()
    // "Follower" or "Gefolgt".
    signal followListRequested(string kind)
    signal chatRequested()
    signal itemRequested(string kind, string itemId, string authorUid)

    readonly property UserProfileViewModel vm: UserProfileViewModel {
        uid: root.uid
    }

    onVisibleChanged: if (root.visible && root.loadsOnShow) root.vm.startLoad()
    Component.onCompleted: if (root.visible && root.loadsOnShow) root.vm.startLoad()

    QMBackdrop {
        anchors.fill: parent
    }

    Loader {
        objectName: "content"
        anchors.fill: parent
        sourceComponent: root.vm.isLoading && !root.vm.hasUser ? loading
                       : root.vm.loadError !== "" ? failure
                       : !root.vm.hasUser ? missing : profile
    }

    ProfileNavigationBar {
        width: root.width
        canGoBack: root.canGoBack
        onBack: root.back()
    }

    ToastModifier {
        anchors.fill: parent
        target: root.vm
        property: "toast"
    }

    Component {
        id: loading

        Item {
            QMActivityIndicator {
                objectName: "spinner"
                anchors.centerIn: parent
                color: AppColor.paletteAccent
            }
        }
    }

    Component {
        id: failure

        ErrorStateView {
            message: root.vm.loadError
            canRetry: true
            onRetry: root.vm.startLoad()
        }
    }

    Component {
        id: missing

        EmptyStateView {
            message: Texts.featureText("Dieses Profil existiert nicht mehr.", "This profile no longer exists.")
            systemImage: "tray"
        }
    }

    Component {
        id: profile

        Flickable {
            id: scroller

            contentHeight: reported.implicitHeight + QMSpacing.xxl
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollIndicator.vertical: ScrollIndicator {}

            ReportedContent {
                id: reported

                width: scroller.width
                key: "users/" + root.uid
                content: Component {
                    ProfileBody {}
                }
            }
        }
    }

    component ProfileBody: Column {
        spacing: 0

        QMBannerImage {
            objectName: "banner"
            visible: root.vm.bannerUrl !== ""
            width: parent.width
            height: visible ? 212 : 0
            url: root.vm.bannerUrl
        }

        // Room for the bar's back button when no banner lies under it.
        Item {
            width: 1
            height: root.vm.bannerUrl === "" ? 44 + QMSpacing.s : 0
        }

        Column {
            objectName: "header"
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            topPadding: QMSpacing.m
            bottomPadding: QMSpacing.l
            spacing: QMSpacing.m

            Item {
                objectName: "reportButton"
                visible: !root.vm.isOwnProfile
                anchors.horizontalCenter: parent.horizontalCenter
                width: reportRow.implicitWidth
                height: visible ? reportRow.implicitHeight : 0

                Accessible.role: Accessible.Button
                Accessible.name: reportText.text
                Accessible.onPressAction: root.vm.startReportProfile()

                Row {
                    id: reportRow

                    spacing: QMSpacing.xs

                    QMSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "flag"
                        size: QMFont.footnote
                        color: AppColor.textSecondary
                    }

                    Text {
                        id: reportText

                        text: Texts.localizedString("Profil melden")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }
                }

                TapHandler {
                    onTapped: root.vm.startReportProfile()
                }
            }

            Item {
                width: parent.width
                height: Math.max(identity.implicitHeight, avatar.height)

                Column {
                    id: identity

                    width: parent.width - avatar.width - QMSpacing.m
                    spacing: QMSpacing.xs

                    UsernameLabel {
                        objectName: "username"
                        width: parent.width
                        username: root.vm.username
                        isVerified: root.vm.isVerified
                        font: Qt.font({ pixelSize: 26, weight: Font.Bold })
                        color: AppColor.textPrimary
                        uid: root.vm.uid
                        greenBadgeUntilEpochMillis: root.vm.greenBadgeUntilEpochMillis
                    }

                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        text: "@" + root.vm.username
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        color: AppColor.textSecondary
                    }

                    ProfileBio {
                        objectName: "bio"
                        visible: root.vm.bio !== ""
                        width: parent.width
                        bioText: root.vm.bio
                    }

                    CommunityBadgeRow {
                        width: parent.width
                        badges: root.vm.badges
                    }

                    Row {
                        objectName: "counters"
                        spacing: QMSpacing.xl

                        Counter {
                            objectName: "followerCounter"
                            value: root.vm.followerCount
                            label: Texts.localizedString("Follower")
                            onTapped: root.followListRequested("Follower")
                        }

                        Counter {
                            objectName: "followingCounter"
                            value: root.vm.followingCount
                            label: Texts.localizedString("Gefolgt")
                            onTapped: root.followListRequested("Gefolgt")
                        }

                        Counter {
                            objectName: "likesCounter"
                            value: root.vm.likeTotal
                            label: Texts.localizedString("Likes")
                            linked: false
                        }
                    }
                }

                AuthorAvatar {
                    id: avatar

                    anchors.right: parent.right
                    avatarUrl: root.vm.avatarUrl
                    username: root.vm.username
                    size: 80
                }
            }

            Flickable {
                objectName: "vehicleInterests"
                visible: root.vm.vehicleCategories.length > 0
                width: parent.width
                height: visible ? chips.implicitHeight : 0
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: chips

                    spacing: QMSpacing.s

                    Repeater {
                        model: root.vm.vehicleCategories

                        VehicleCategoryChip {
                            required property string modelData

                            category: modelData
                            hasAction: false
                        }
                    }
                }
            }

            // Following and blocking need a signed-in rider and another rider's profile.
            Row {
                objectName: "followBlockRow"
                visible: root.vm.signedIn && !root.vm.isOwnProfile
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: QMSpacing.s

                Loader {
                    width: (parent.width - parent.spacing) / 2
                    sourceComponent: root.vm.isFollowing ? followingButton : followButton
                }

                QuillmereSecondaryButton {
                    objectName: "blockButton"
                    width: (parent.width - parent.spacing) / 2
                    title: root.vm.isBlocked ? "Entblocken" : "Blockieren"
                    isDestructive: !root.vm.isBlocked
                    turnsInPlace: true
                    onAction: root.vm.startToggleBlock()
                }
            }

            // The German "Freundschaft annehmen" does not fit half a phone's width: the decline
            // button of an incoming request goes below it.
            Column {
                objectName: "friendRow"
                visible: !root.vm.isBlocked && !root.vm.isOwnProfile
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: QMSpacing.s

                Loader {
                    width: parent.width
                    sourceComponent: root.vm.friendState === "NONE" || root.vm.friendState === "INCOMING" ? friendPrimary
                                                                                                       : friendSecondary
                }

                QuillmereSecondaryButton {
                    objectName: "declineButton"
                    visible: root.vm.friendState === "INCOMING"
                    width: parent.width
                    title: Texts.featureText("Ablehnen", "Decline")
                    isDestructive: true
                    onAction: root.vm.startDeclineFriendRequest()
                }
            }

            Rectangle {
                objectName: "messageButton"
                visible: !root.vm.isBlocked && root.chatAvailable
                width: parent.width
                height: visible ? 48 : 0
                radius: QMRadius.m + 2
                antialiasing: true
                color: AppColor.surface

                Accessible.role: Accessible.Button
                Accessible.name: messageText.text
                Accessible.onPressAction: root.chatRequested()

                Text {
                    id: messageText

                    anchors.centerIn: parent
                    text: Texts.localizedString("Nachricht")
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                TapHandler {
                    onTapped: root.chatRequested()
                }
            }
        }

        ProfileMediaGrid {
            x: QMSpacing.s
            width: parent.width - 2 * QMSpacing.s
            model: root.vm.media
            onItemOpened: (kind, itemId, authorUid, ownDetail) => root.itemRequested(kind, itemId, authorUid)
        }
    }

    component Counter: Column {
        id: counter

        required property double value
        required property string label
        property bool linked: true

        signal tapped()

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Number(counter.value).toFixed(0)
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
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

    Component {
        id: followButton

        QuillmerePrimaryButton {
            objectName: "followButton"
            title: "Folgen"
            isEnabled: !root.vm.isBlocked
            turnsInPlace: true
            onAction: root.vm.startToggleFollow()
        }
    }

    Component {
        id: followingButton

        QuillmereSecondaryButton {
            objectName: "followButton"
            title: "Folge ich"
            turnsInPlace: true
            onAction: root.vm.startToggleFollow()
        }
    }

    Component {
        id: friendPrimary

        QuillmerePrimaryButton {
            objectName: "friendButton"
            title: root.vm.friendState === "INCOMING" ? Texts.featureText("Freundschaft annehmen", "Accept friend request")
                                                      : Texts.featureText("Freund hinzufügen", "Add friend")
            turnsInPlace: true
            onAction: root.vm.startFriendAction()
        }
    }

    Component {
        id: friendSecondary

        QuillmereSecondaryButton {
            objectName: "friendButton"
            title: root.vm.friendState === "REQUESTED" ? Texts.featureText("Angefragt – zurückziehen", "Requested – withdraw")
                                                       : Texts.featureText("Freunde ✓", "Friends ✓")
            turnsInPlace: true
            onAction: root.vm.startFriendAction()
        }
    }
}
