import QtQuick
import Quillmere.Design
import Quillmere.Media

// One of the rider's own short videos that is not ready yet, pushed from the own profile's grid:
// its caption as the title, and on black either the video (once ready, playing while the screen is
// shown and the application in the foreground) or the status with its caption. While shown, the
// record is read again every 10 s until the video is ready or failed.
//
//     OwnVideoDetailView { video: shortDocument; onBack: stack.pop() }
//
// (Without "pragma ComponentBehavior: Bound": the player's component reaches this file's ids,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The short as its document dictionary, with "id".
    required property var video
    readonly property OwnVideoDetailState detail: detailState

    // The back button was tapped.
    signal back()

    Component.onCompleted: if (root.visible) detailState.appear()
    Component.onDestruction: detailState.disappear()
    onVisibleChanged: root.visible ? detailState.appear() : detailState.disappear()

    OwnVideoDetailState {
        id: detailState

        video: root.video
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        objectName: "player"
        anchors.fill: parent
        active: detailState.playerUrl.toString() !== ""

        sourceComponent: ShortVideoPlayer {
            url: detailState.playerUrl
            isActive: detailState.active && Qt.application.state === Qt.ApplicationActive
        }
    }

    Column {
        objectName: "statusColumn"
        visible: detailState.playerUrl.toString() === ""
        anchors.centerIn: parent
        width: parent.width - 2 * QMSpacing.m
        spacing: 14

        QMActivityIndicator {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: detailState.showsSpinner
            width: 28
            height: 28
            color: "white"
        }

        Text {
            objectName: "status"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: detailState.statusText
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: "white"
        }

        Text {
            objectName: "caption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: detailState.caption
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: "white"
        }
    }

    Item {
        id: bar

        width: root.width
        height: 44 + QMSpacing.s

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.55)
        }

        TextMetrics {
            id: titleMetrics

            font: title.font
            text: detailState.caption
        }

        Text {
            id: title

            // As a navigation bar lays out an inline title: centred between margins as wide as the
            // back button's while it fits there, otherwise over all the room from the back button to
            // the trailing margin, since captions often are longer than titles. Only what still does
            // not fit takes a smaller size, and at the smallest is cut.
            readonly property real leading: backButton.x + backButton.width + QMSpacing.s
            readonly property bool centred: titleMetrics.advanceWidth <= root.width - 2 * leading

            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            x: leading
            width: centred ? root.width - 2 * leading : root.width - leading - QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: QMFont.footnote
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: detailState.caption
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: "white"
        }

        Item {
            id: backButton

            objectName: "backButton"
            x: QMSpacing.s
            width: 44
            height: parent.height

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Zurück", "Back")
            Accessible.onPressAction: root.back()

            QMSymbol {
                anchors.centerIn: parent
                name: "chevron.right"
                rotation: 180
                size: QMFont.title3
                weight: Font.DemiBold
                color: "white"
            }

            TapHandler {
                onTapped: root.back()
            }
        }
    }
}
