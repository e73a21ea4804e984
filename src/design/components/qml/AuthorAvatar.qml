pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A rider's round picture: the brand gradient with the username's initial, and over it the
// picture at `avatarUrl` once it has loaded. While it loads, after a failure and without an address
// the initial stays, so the avatar never shows an error.
Item {
    id: root

    // The address of the rider's picture; empty, or a text that is no address, loads nothing.
    property string avatarUrl
    // The rider's username, for the initial; empty shows the gradient alone.
    property string username
    // Diameter in points.
    property real size: 40

    readonly property url pictureUrl: AvatarSource.pictureUrl(avatarUrl)
    readonly property bool showsPicture: picture.phase === CachedAsyncImage.Success

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        gradient: BrandGradient {}
        antialiasing: true
    }

    Text {
        anchors.centerIn: parent
        visible: !root.showsPicture
        text: AvatarSource.initial(root.username)
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, 0.42 * root.size)
        font.bold: true
        color: AppColor.onBrand
    }

    CachedAsyncImage {
        id: picture

        anchors.fill: parent
        url: root.pictureUrl
        fillMode: CachedAsyncImage.PreserveAspectCrop
        // Drawn only when the rounded copy below cannot be.
        visible: root.showsPicture && !rounded.available
    }

    RoundedCachedPicture {
        id: rounded

        anchors.fill: parent
        url: root.pictureUrl
        loaded: root.showsPicture
        radius: width / 2
    }
}
