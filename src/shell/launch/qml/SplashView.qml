pragma ComponentBehavior: Bound

import QtQuick
import Quillmere.Design
import Quillmere.Shell

// The launch animation: a night ride past the product's name, shown first at every start. It
// emits finished() once each time it comes on screen: 3.55 s later, or at once when it leaves
// the screen before that.
Item {
    id: root

    signal finished()

    // A fixed instant of the animation to show (0…1) in place of the running one; negative plays
    // it in time. The finishing does not depend on it.
    property real frozenProgress: -1

    Accessible.role: Accessible.Animation
    Accessible.name: "Quillmere"

    SplashCanvas {
        anchors.fill: parent
        progress: root.frozenProgress >= 0 ? root.frozenProgress : playback.progress
        tagline: Texts.localizedString("vehicle_categories_tagline")
        Accessible.ignored: true
    }

    SplashPlayback {
        id: playback
        onFinished: root.finished()
    }

    onVisibleChanged: root.visible ? playback.start() : playback.cancel()
    Component.onCompleted: if (root.visible) playback.start()
    Component.onDestruction: playback.cancel()
}
