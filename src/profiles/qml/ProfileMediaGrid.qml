pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Profiles

// The grid of a rider's short videos and posts at the foot of a profile: a header, three columns of
// tiles (pinned first, then the newest), 30 at a time with "Mehr anzeigen", and on hosts that allow
// it a pin control on every tile. The grid does no backend work: taps and pins go to its signals.
//
//     ProfileMediaGrid { width: parent.width; model: vm.media; onItemOpened: (kind, id, author, own) => ... }
Column {
    id: root

    required property ProfileMediaGridModel model

    // A tile was tapped: "video" or "post", the item's id and author, and whether it is an own video
    // that is not ready yet (its upload status screen opens).
    signal itemOpened(string kind, string itemId, string authorUid, bool ownDetail)
    // The pin control of an item was tapped (only while the host allows pinning and the limit allows).
    signal spotlightToggled(string kind, string itemId)

    readonly property real tileWidth: (root.width - 2 * 3) / 3

    spacing: 0

    Item {
        objectName: "gridHeader"
        width: root.width
        height: 10 + headerColumn.implicitHeight + 2

        Accessible.role: Accessible.StaticText
        Accessible.name: Texts.featureText("Inhalte", "Content")

        Column {
            id: headerColumn

            y: 10
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: QMSpacing.s

            QMSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "square.grid.3x3.fill"
                size: 18
                weight: Font.DemiBold
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 44
                height: 2
                radius: 1
                color: AppColor.textPrimary
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 0.5
            color: AppColor.separator
        }
    }

    Item {
        objectName: "emptyText"
        visible: root.model.total === 0
        width: root.width
        height: visible ? 130 : 0

        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            // "deine" addresses the rider: another rider's grid says only that it is empty.
            text: root.model.own ? Texts.featureText("Hier erscheinen deine Inhalte.", "Content appears here.")
                                 : Texts.featureText("Noch keine Inhalte.", "No content yet.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }
    }

    Grid {
        objectName: "tiles"
        columns: 3
        columnSpacing: 3
        rowSpacing: 3
        topPadding: root.model.total > 0 ? 3 : 0

        Repeater {
            model: root.model

            Item {
                id: tile

                required property int index
                required property string kind
                required property string itemId
                required property string authorUid
                required property string image
                required property string title
                required property string symbol
                required property string detail
                required property bool isSpotlight
                required property bool opensOwnDetail
                required property bool limitReached

                objectName: "tile"
                width: root.tileWidth
                height: root.tileWidth / 0.72
                clip: true

                Accessible.role: Accessible.Button
                Accessible.name: tile.title !== "" ? tile.title : Texts.featureText("Inhalt öffnen", "Open content")
                Accessible.onPressAction: root.itemOpened(tile.kind, tile.itemId, tile.authorUid, tile.opensOwnDetail)

                Rectangle {
                    anchors.fill: parent
                    color: AppColor.card
                }

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 2 * 10
                    spacing: 10
                    visible: picture.phase !== CachedAsyncImage.Success

                    QMSymbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.symbol
                        size: QMFont.title2
                        color: AppColor.paletteAccent
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 5
                        elide: Text.ElideRight
                        text: tile.title
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textPrimary
                    }
                }

                CachedAsyncImage {
                    id: picture

                    anchors.fill: parent
                    url: tile.image
                    fillMode: CachedAsyncImage.PreserveAspectCrop
                    visible: picture.phase === CachedAsyncImage.Success
                }

                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.5; color: "transparent" }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.75) }
                    }
                }

                Row {
                    x: 8
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    width: parent.width - 16
                    spacing: QMSpacing.xs

                    QMSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: tile.symbol
                        size: QMFont.caption2
                        weight: Font.DemiBold
                        color: "white"
                    }

                    Text {
                        objectName: "detail"
                        width: parent.width - QMFont.caption2 - QMSpacing.xs
                        text: tile.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.caption2
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }

                TapHandler {
                    onTapped: root.itemOpened(tile.kind, tile.itemId, tile.authorUid, tile.opensOwnDetail)
                }

                // Another rider's pinned item: a label that takes no touches.
                Rectangle {
                    objectName: "pinnedLabel"
                    visible: !root.model.canPin && tile.isSpotlight
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: QMSpacing.xs
                    width: pinnedRow.implicitWidth + 2 * QMSpacing.xs
                    height: pinnedRow.implicitHeight + 2 * QMSpacing.xs
                    radius: height / 2
                    color: Qt.rgba(AppColor.card.r, AppColor.card.g, AppColor.card.b, 0.85)

                    Row {
                        id: pinnedRow

                        anchors.centerIn: parent
                        spacing: 2

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "pin.fill"
                            size: QMFont.caption2
                        }

                        Text {
                            text: Texts.featureText("Angeheftet", "Pinned")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.caption2
                            font.weight: Font.DemiBold
                            color: AppColor.textPrimary
                        }
                    }
                }

                // The pin control, where the host allows pinning.
                Item {
                    objectName: "pinButton"
                    visible: root.model.canPin
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 26 + 2 * 6
                    height: 26 + 2 * 6

                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.featureText("Anheften", "Pin")

                    Rectangle {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        radius: 13
                        color: Qt.rgba(0, 0, 0, 0.35)
                    }

                    QMSymbol {
                        anchors.centerIn: parent
                        name: tile.isSpotlight ? "star.fill" : "star"
                        size: QMFont.caption
                        weight: Font.Bold
                        color: tile.isSpotlight ? AppColor.paletteAccent
                                                : Qt.rgba(1, 1, 1, tile.limitReached ? 0.35 : 0.85)
                    }

                    TapHandler {
                        onTapped: if (root.model.mayTogglePin(tile.index)) root.spotlightToggled(tile.kind, tile.itemId)
                    }
                }
            }
        }
    }

    Item {
        visible: root.model.hasMore
        width: root.width
        height: visible ? more.implicitHeight + 2 * 12 : 0

        Text {
            id: more

            objectName: "showMore"
            anchors.centerIn: parent
            text: Texts.featureText("Mehr anzeigen", "Show more")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.paletteAccent

            Accessible.role: Accessible.Button
            Accessible.name: more.text
            Accessible.onPressAction: root.model.showMore()

            TapHandler {
                onTapped: root.model.showMore()
            }
        }
    }
}
