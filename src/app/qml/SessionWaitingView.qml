pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// What the root view shows while the session check runs: the background and a spinner in the tint.
Rectangle {
    color: AppColor.background

    QMActivityIndicator {
        anchors.centerIn: parent
        color: AppColor.paletteAccent
    }
}
