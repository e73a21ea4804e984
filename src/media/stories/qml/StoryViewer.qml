pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Media

// One story over the whole window: the picture on black, the progress bar, the author with the
// follow control and the close control, and the delete control (own story) or the report menu.
// A finger on the picture pauses the clock; a tap in the left third of the picture goes back, any
// other tap forward.
Item {
    id: root

    // The open story's viewer; null shows black only.
    required property StoryViewerModel viewer
    readonly property color placeholderColor: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g,
                                                      AppColor.textSecondary.b, 0.3)

    implicitWidth: 390
    implicitHeight: 844

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The picture area: it takes the touches, measured in its own width.
    Item {
        id: content

        objectName: "storyContent"
        anchors.fill: parent
        visible: root.viewer !== null

        CachedAsyncImage {
            id: picture

            anchors.fill: parent
            visible: root.viewer !== null && !root.viewer.hidden
            url: root.viewer !== null ? root.viewer.imageUrl : ""
            fillMode: CachedAsyncImage.PreserveAspectFit
        }

        QMActivityIndicator {
            anchors.centerIn: parent
            visible: picture.visible && picture.phase === CachedAsyncImage.Empty
            color: AppColor.onMedia
        }

        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: picture.visible && picture.phase === CachedAsyncImage.Failure
            text: Texts.featureText("Bild konnte nicht geladen werden.", "Could not load image.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.onMedia
        }

        MouseArea {
            id: touches

            property real startX: 0
            property real startY: 0

            anchors.fill: parent
            enabled: root.viewer !== null && !root.viewer.hidden
            onPressed: mouse => {
                touches.startX = mouse.x;
                touches.startY = mouse.y;
                root.viewer.touch();
            }
            onPositionChanged: root.viewer.touch()
            onReleased: mouse => root.viewer.release(touches.startX, content.width, mouse.x - touches.startX,
                                                     mouse.y - touches.startY)
            onCanceled: root.viewer.cancelTouch()
        }

        QuillmereSecondaryButton {
            objectName: "revealStory"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * QMSpacing.xxl, 320)
            visible: root.viewer !== null && root.viewer.hidden
            title: Texts.featureText("Gemeldete Story anzeigen", "Show reported story")
            onAction: root.viewer.reveal()
        }
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: QMSpacing.s
        anchors.bottomMargin: QMSpacing.s
        spacing: QMSpacing.s
        visible: root.viewer !== null

        Item {
            x: QMSpacing.m
            width: parent.width - 2 * QMSpacing.m
            height: 3

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(AppColor.onMedia.r, AppColor.onMedia.g, AppColor.onMedia.b, 0.3)
            }

            Rectangle {
                objectName: "storyProgress"
                width: parent.width * (root.viewer !== null ? root.viewer.progress : 0)
                height: parent.height
                radius: height / 2
                color: AppColor.onMedia
            }
        }

        Row {
            id: header

            x: QMSpacing.m
            width: parent.width - 2 * QMSpacing.m
            height: Math.max(34, close.height)
            spacing: 10

            StoryPicture {
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                url: root.viewer !== null ? root.viewer.headerPictureUrl : ""
                placeholderColor: root.placeholderColor
            }

            Text {
                id: authorName

                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, header.width - 34 - close.width - (follow.visible ? follow.width : 0)
                                - 3 * header.spacing)
                text: root.viewer !== null ? root.viewer.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.onMedia
            }

            Rectangle {
                id: follow

                objectName: "followStoryAuthor"
                readonly property bool following: root.viewer !== null && root.viewer.following

                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewer !== null && !root.viewer.isOwn
                width: followLabel.implicitWidth + 2 * 10
                height: followLabel.implicitHeight + 2 * 5
                radius: height / 2
                color: Qt.rgba(AppColor.onMedia.r, AppColor.onMedia.g, AppColor.onMedia.b, 0.18)

                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    visible: !follow.following
                    gradient: BrandGradient {}
                }

                Text {
                    id: followLabel

                    anchors.centerIn: parent
                    text: follow.following ? Texts.featureText("Folge ich", "Following")
                                           : Texts.featureText("Folgen", "Follow")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption
                    font.bold: true
                    color: follow.following ? AppColor.onMedia : AppColor.onBrand
                }

                Accessible.role: Accessible.Button
                Accessible.name: followLabel.text
                Accessible.onPressAction: root.viewer.toggleFollow()

                TapHandler {
                    onTapped: root.viewer.toggleFollow()
                }
            }

            Item {
                height: 1
                width: Math.max(0, header.width - 34 - authorName.width - (follow.visible ? follow.width : 0)
                                - close.width - 4 * header.spacing)
            }

            Item {
                id: close

                objectName: "closeStory"
                anchors.verticalCenter: parent.verticalCenter
                width: QMFont.body + 2 * 8
                height: width

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Schließen", "Close")
                Accessible.onPressAction: root.viewer.close()

                QMSymbol {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: QMFont.body
                    weight: Font.DemiBold
                    color: AppColor.onMedia
                }

                TapHandler {
                    onTapped: root.viewer.close()
                }
            }
        }

        Item {
            width: 1
            height: parent.height - 3 - header.height - bottom.height - 3 * parent.spacing
        }

        Item {
            id: bottom

            x: QMSpacing.m
            width: parent.width - 2 * QMSpacing.m
            height: QMFont.title3 + 2 * 10

            Item {
                id: trash

                objectName: "deleteStory"
                anchors.right: parent.right
                width: parent.height
                height: parent.height
                visible: root.viewer !== null && root.viewer.isOwn
                enabled: root.viewer !== null && root.viewer.canDelete
                opacity: trash.enabled ? 1 : 0.4

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Story löschen", "Delete story")
                Accessible.onPressAction: root.viewer.deleteStory()

                QMSymbol {
                    anchors.centerIn: parent
                    name: "trash"
                    size: QMFont.title3
                    color: AppColor.error
                }

                TapHandler {
                    onTapped: root.viewer.deleteStory()
                }
            }

            Item {
                id: flag

                objectName: "reportStory"
                anchors.right: parent.right
                width: parent.height
                height: parent.height
                visible: root.viewer !== null && !root.viewer.isOwn
                enabled: root.viewer !== null && root.viewer.canReport
                opacity: flag.enabled ? 1 : 0.4

                Accessible.role: Accessible.ButtonMenu
                Accessible.name: Texts.featureText("Story melden", "Report story")
                Accessible.onPressAction: reasons.open()

                QMSymbol {
                    anchors.centerIn: parent
                    name: "flag"
                    size: QMFont.title3
                    color: AppColor.onMedia
                }

                TapHandler {
                    onTapped: reasons.open()
                }

                QMMenu {
                    id: reasons

                    // Qt 6.4 places a popup bound to its own `height` before that is known.
                    y: -reasons.implicitHeight

                    MenuItem {
                        objectName: "reportReason0"
                        text: root.viewer !== null ? root.viewer.reportReasons[0] : ""
                        onTriggered: root.viewer.report(text)
                    }

                    MenuItem {
                        objectName: "reportReason1"
                        text: root.viewer !== null ? root.viewer.reportReasons[1] : ""
                        onTriggered: root.viewer.report(text)
                    }

                    MenuItem {
                        objectName: "reportReason2"
                        text: root.viewer !== null ? root.viewer.reportReasons[2] : ""
                        onTriggered: root.viewer.report(text)
                    }
                }
            }
        }
    }
}
