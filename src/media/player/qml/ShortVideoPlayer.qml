pragma ComponentBehavior: Bound
import QtQuick
import QtMultimedia
import Quillmere.Design
import Quillmere.Media

// One looping video: the whole picture letterboxed on the backdrop, a spinner until the first
// picture, the failure text when the video cannot be loaded, and double speed while a finger holds
// it. It plays while `isActive` is set and pauses on the notice "quillmere.pauseVideos" until the
// next update (a changed flag, or the application coming back to the foreground).
//
//     ShortVideoPlayer { url: video.videoUrl; isActive: page.playing }
Item {
    id: root

    // The video's address; an empty or unusable one loads nothing.
    required property url url
    // Play (true) or stay paused (false).
    property bool isActive: false
    // The view reads holds of its own; a page that reads every gesture itself turns this off and
    // calls holdBegan() and holdEnded().
    property bool handlesHold: true
    // A still of the video stands in for it until its first picture: no spinner over it.
    property bool stillShown: false
    // The spinner shows.
    readonly property bool loading: coordinator.loading
    // The failure text; empty while the video has not failed.
    readonly property string errorText: coordinator.errorText

    function holdBegan() {
        coordinator.holdBegan();
    }

    function holdEnded() {
        coordinator.holdEnded();
    }

    // Applies the flag again, as after a redraw: a player the pause notice stopped plays again
    // when it is still active.
    function updatePlayback() {
        coordinator.update();
    }

    Component.onDestruction: coordinator.tearDown()

    ShortVideoPlayerCoordinator {
        id: coordinator

        videoSink: output.videoSink
        url: root.url
        isActive: root.isActive
    }

    Connections {
        target: Qt.application

        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                coordinator.update();
        }
    }

    VideoOutput {
        id: output

        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }

    QMActivityIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        width: 36
        height: 36
        color: "white"
        visible: coordinator.loading && !root.stillShown
    }

    Text {
        objectName: "errorLabel"
        anchors.centerIn: parent
        width: root.width * 0.85
        visible: text !== ""
        text: coordinator.errorText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.callout
        color: "white"
    }

    PressGesture {
        id: gesture

        doubleTapEnabled: false
        onHoldBegan: coordinator.holdBegan()
        onHoldEnded: coordinator.holdEnded()
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.handlesHold
        onPressed: mouse => gesture.press(Qt.point(mouse.x, mouse.y))
        onPositionChanged: mouse => gesture.move(Qt.point(mouse.x, mouse.y))
        onReleased: mouse => gesture.release(Qt.point(mouse.x, mouse.y))
        onCanceled: gesture.cancel()
    }
}
