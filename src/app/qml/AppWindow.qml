pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Quillmere.App

// The phone-sized window of the desktop build.
Window {
    id: root

    width: 390
    height: 844
    visible: true
    title: "Quillmere"

    RootPlaceholder {
        anchors.fill: parent
    }
}
