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

    MediaPlayer {
        id: player

        source: root.source
        loops: MediaPlayer.Infinite
        videoOutput: output
        // Silent while the device lists no output: Qt's backend cannot play sound into none.
        audioOutput: SoundOutput.available ? sound : null
    }

    AudioOutput {
        id: sound

        device: SoundOutput.device
    }

    VideoOutput {
        id: output

        anchors.fill: parent
    }

    onPlayingChanged: root.playing ? player.play() : player.pause()
    Component.onCompleted: if (root.playing) player.play()
}
