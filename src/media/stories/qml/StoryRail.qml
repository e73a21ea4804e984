pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Media

// The story strip of the feed header: the rider's own tile, which picks a picture and publishes it,
// then one tile per live story; a tile opens the story over the whole window. Failures of
// publishing, deleting and reporting show in an alert.
Item {
    id: root

    // The signed-in rider's uid as the header handed it in; the screen's own wins once there is one.
    property string uid
    // The feed screen; null when the strip is shown alone. Its `showStory` follows the open story.
    property FeedScreenState screen: null
    // Over the video pager the strip's texts are white.
    readonly property bool onVideo: root.screen !== null && root.screen.tab === FeedTab.Shorts
    readonly property color textColor: root.onVideo ? AppColor.onMedia : AppColor.textPrimary
    readonly property color placeholderColor: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g,
                                                      AppColor.textSecondary.b, 0.25)
    // The strip's state (for tests and the renderer).
    readonly property StoryRailModel model: rail

    implicitWidth: 390
    implicitHeight: strip.implicitHeight + 2 * QMSpacing.xs

    StoryRailModel {
        id: rail

        uid: root.screen !== null ? root.screen.uid : root.uid
        onIsShowingChanged: {
            if (root.screen !== null)
                root.screen.showStory = rail.isShowing;
        }
        onViewerChanged: {
            if (rail.viewer !== null)
                cover.open();
            else
                cover.close();
        }
    }

    Component.onCompleted: rail.appear()
    Component.onDestruction: {
        rail.disappear();
        if (root.screen !== null)
            root.screen.showStory = false;
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: QMSpacing.xs
        anchors.bottomMargin: QMSpacing.xs
        contentWidth: strip.implicitWidth
        contentHeight: strip.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: strip

            spacing: QMSpacing.m

            Column {
                id: ownTile

                objectName: "ownStoryTile"
                width: 62
                spacing: 3
                enabled: !rail.store.busy

                Accessible.role: Accessible.Button
                Accessible.name: ownCaption.text
                Accessible.onPressAction: picker.open()

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 42
                    height: 42
                    radius: 21
                    color: root.placeholderColor

                    QMActivityIndicator {
                        objectName: "publishing"
                        anchors.centerIn: parent
                        visible: rail.store.busy
                        color: root.textColor
                    }

                    QMSymbol {
                        anchors.centerIn: parent
                        visible: !rail.store.busy
                        name: "plus"
                        size: QMFont.title3
                        color: root.textColor
                    }
                }

                Text {
                    id: ownCaption

                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Texts.featureText("Deine Story", "Your story")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: QMFont.caption2 * 0.8
                    font.pixelSize: QMFont.caption2
                    color: root.textColor
                }

                TapHandler {
                    onTapped: picker.open()
                }
            }

            Repeater {
                model: rail.tiles

                delegate: Column {
                    id: tile

                    required property string storyId
                    required property string name
                    required property url pictureUrl

                    objectName: "storyTile_" + tile.storyId
                    width: 62
                    spacing: 3

                    // The circle is the button, named after the rider; a long name below it is cut.
                    StoryPicture {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 42
                        height: 42
                        url: tile.pictureUrl
                        placeholderColor: root.placeholderColor

                        Accessible.role: Accessible.Button
                        Accessible.name: tile.name
                        Accessible.onPressAction: rail.open(tile.storyId)
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: QMFont.caption2 * 0.8
                        font.pixelSize: QMFont.caption2
                        color: root.textColor
                    }

                    TapHandler {
                        onTapped: rail.open(tile.storyId)
                    }
                }
            }
        }
    }

    FilePickerDialog {
        id: picker

        title: Texts.featureText("Bild für deine Story", "Picture for your story")
        nameFilters: [Texts.featureText("Bilder", "Pictures") + " (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"]
        onAccepted: rail.publish(picker.selectedFile)
    }

    // The open story, over the whole window.
    QMPopup {
        id: cover

        objectName: "storyCover"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : root.width
        height: parent ? parent.height : root.height
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: null
        onClosed: rail.dismissViewer()

        contentItem: StoryViewer {
            viewer: rail.viewer
        }
    }

    // The store's failure text; any way of closing it clears the text.
    QMPopup {
        id: alert

        objectName: "storyAlert"
        parent: Overlay.overlay
        readonly property string message: rail.store.error
        visible: alert.message !== ""
        modal: true
        dim: true
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 2 * QMSpacing.xxl : 300, 320)
        padding: QMSpacing.l
        onClosed: rail.store.clearError()
        background: Rectangle {
            color: AppColor.card
            radius: QMRadius.l
        }

        contentItem: Column {
            spacing: QMSpacing.m

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Texts.featureText("Story", "Story")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                objectName: "storyAlertMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: alert.message
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            QuillmereSecondaryButton {
                width: parent.width
                title: "OK"
                onAction: rail.store.clearError()
            }
        }
    }
}
