import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Profiles

// The riders who follow a rider ("Follower") or whom the rider follows ("Gefolgt"), sorted by name;
// a row opens that rider's profile. On the rider's own list a gear opens the privacy settings, where
// the view of these lists is chosen. The list loads each time it comes on screen.
//
// (Without "pragma ComponentBehavior: Bound": the screen is made with initial properties by its
// host, and Qt 6.4's Loader refuses to create bound components inside such a root.)
//
//     FollowListView { ownerUid: rider; kind: "Follower"; onProfileRequested: uid => ... }
Item {
    id: root

    required property string ownerUid
    // "Follower", or anything else for the followed riders.
    required property string kind
    property bool canGoBack: true

    signal back()
    signal profileRequested(string uid)
    // The gear of the own list: the host opens the privacy settings.
    signal privacySettingsRequested()

    readonly property FollowListModel list: FollowListModel {
        ownerUid: root.ownerUid
        kind: root.kind
    }
    // The privacy settings' screen, once the app has one.
    readonly property url privacyView: FeedViewSlots.view("privacySettings")

    onVisibleChanged: if (root.visible) root.list.startLoad()
    Component.onCompleted: if (root.visible) root.list.startLoad()

    QMBackdrop {
        anchors.fill: parent
    }

    ProfileNavigationBar {
        id: bar

        width: root.width
        title: root.list.title
        canGoBack: root.canGoBack
        onBack: root.back()

        Item {
            objectName: "privacyButton"
            anchors.fill: parent
            visible: root.list.isOwnList && root.privacyView.toString() !== ""
            enabled: root.list.hasOwnerProfile
            opacity: enabled ? 1 : 0.35

            Accessible.role: Accessible.Button
            Accessible.name: Texts.localizedString("Privatsphäre-Einstellungen")
            Accessible.onPressAction: root.privacySettingsRequested()

            QMSymbol {
                anchors.centerIn: parent
                name: "gearshape"
                size: QMFont.title3
                color: AppColor.paletteAccent
            }

            TapHandler {
                onTapped: root.privacySettingsRequested()
            }
        }
    }

    Loader {
        objectName: "content"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        sourceComponent: root.list.isLoading ? loading
                       : root.list.failed ? failure
                       : root.list.count > 0 ? rows : empty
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
            message: root.list.failureMessage
            // A list its owner keeps private stays so: another try would only fail again.
            canRetry: !root.list.withheld
            onRetry: root.list.startLoad()
        }
    }

    Component {
        id: empty

        EmptyStateView {
            message: root.list.emptyMessage
            systemImage: "tray"
        }
    }

    Component {
        id: rows

        ListView {
            objectName: "riders"
            model: root.list
            clip: true
            spacing: 1

            delegate: Rectangle {
                id: row

                required property string uid
                required property string username
                required property bool isVerified
                required property string avatarUrl

                width: ListView.view.width
                height: rowContent.implicitHeight + 2 * QMSpacing.xs + 2 * QMSpacing.s
                color: AppColor.card

                Accessible.role: Accessible.Button
                Accessible.name: row.username
                Accessible.onPressAction: root.profileRequested(row.uid)

                Row {
                    id: rowContent

                    x: QMSpacing.l
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: QMSpacing.m

                    AuthorAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        avatarUrl: row.avatarUrl
                        username: row.username
                        size: 44
                    }

                    UsernameLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 44 - 2 * QMSpacing.l - QMSpacing.m
                        username: row.username
                        isVerified: row.isVerified
                        font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.DemiBold })
                        color: AppColor.textPrimary
                        uid: row.uid
                        showHandle: true
                    }
                }

                TapHandler {
                    onTapped: root.profileRequested(row.uid)
                }
            }
        }
    }
}
