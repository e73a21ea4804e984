pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A profile's banner picture over the full width and `height` points high, filling the box and cut
// at its edges; a plain card-coloured box while it loads or when it fails.
Item {
    id: root

    // The banner's address.
    property url url

    // The item's height is the banner's height; callers set it, as they set the full width.
    implicitHeight: 180
    clip: true

    Rectangle {
        anchors.fill: parent
        color: AppColor.card
        visible: picture.phase !== CachedAsyncImage.Success
    }

    CachedAsyncImage {
        id: picture

        anchors.fill: parent
        url: root.url
        fillMode: CachedAsyncImage.PreserveAspectCrop
    }
}
