pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A round picture of the stories: the picture at `url` filling the circle once loaded, a grey
// circle while it loads, when it fails and without an address.
Item {
    id: root

    // The picture's address; empty shows the grey circle.
    property url url
    property color placeholderColor
    // The picture loaded.
    readonly property bool loaded: picture.phase === CachedAsyncImage.Success

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.placeholderColor
        visible: !root.loaded
    }

    CachedAsyncImage {
        id: picture

        anchors.fill: parent
        url: root.url
        fillMode: CachedAsyncImage.PreserveAspectCrop
        // Drawn only when the rounded copy cannot be.
        visible: root.loaded && !rounded.available
    }

    RoundedCachedPicture {
        id: rounded

        anchors.fill: parent
        url: root.url
        loaded: root.loaded
        radius: width / 2
    }
}
