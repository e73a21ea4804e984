pragma ComponentBehavior: Bound
import QtQuick
import QtMultimedia
import Quillmere.Design

// A reported video, looping while `playing` and paused otherwise, clipped to rounded corners.
Rectangle {
    id: root

    // The video's web address.
    required property url source
    // Play now (the screen is visible and the app in the foreground).
    property bool playing: false

    radius: QMRadius.m
    clip: true
    color: "black"

    MoviePlayer {
        source: root.source
        videoSink: output.videoSink
        playing: root.playing
    }

    VideoOutput {
        id: output

        anchors.fill: parent
    }
}
