pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A rider's community badges as one sideways-scrolling row of capsules, each with the badge's
// picture (through the app's image cache, which alone reads the backend's stored files) (or a rosette while it loads, when it fails or without a valid address) and its name on
// one line. Only badges of kind "COMMUNITY" show; without any the row takes no space.
//
//     CommunityBadgeRow { width: parent.width; badges: vm.badges }
Flickable {
    id: root

    // Maps of "id", "name", "imageUrl" and "kind", in the host's order.
    property var badges: []

    readonly property var shown: (root.badges || []).filter(badge => badge.kind === undefined || badge.kind === "COMMUNITY")

    visible: root.shown.length > 0
    implicitHeight: root.visible ? row.implicitHeight : 0
    height: implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row

        spacing: QMSpacing.s

        Repeater {
            model: root.shown

            Rectangle {
                id: chip

                required property var modelData

                objectName: "badgeChip"
                implicitWidth: chipRow.implicitWidth + 2 * 10
                implicitHeight: chipRow.implicitHeight + 2 * 7
                width: implicitWidth
                height: implicitHeight
                radius: height / 2
                antialiasing: true
                color: AppColor.surface

                Row {
                    id: chipRow

                    anchors.centerIn: parent
                    spacing: 6

                    Item {
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter

                        QMSymbol {
                            anchors.centerIn: parent
                            name: "rosette"
                            size: 18
                            color: AppColor.paletteAccent
                            visible: picture.phase !== CachedAsyncImage.Success
                        }

                        CachedAsyncImage {
                            id: picture

                            anchors.fill: parent
                            url: AvatarSource.pictureUrl(chip.modelData.imageUrl || "")
                            fillMode: CachedAsyncImage.PreserveAspectFit
                            visible: picture.phase === CachedAsyncImage.Success
                        }
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.name || ""
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: QMFont.caption
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }
                }
            }
        }
    }
}
