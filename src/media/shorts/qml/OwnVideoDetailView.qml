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

        Text {
            objectName: "title"
            anchors.centerIn: parent
            width: root.width - 2 * 60
            horizontalAlignment: Text.AlignHCenter
            // A caption is often longer than a title: it takes a smaller size before it is cut.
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
