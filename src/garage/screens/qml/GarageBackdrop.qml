pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The garage's full-screen background: the active vehicle's photo, sharp at the top and blurred
// towards the bottom, under a veil of the background colour that keeps text readable; without a
// (valid) photo address only the background colour. Hidden from accessibility.
Item {
    id: root

    // The photo's address; empty for none.
    property string photoUrl
    readonly property bool hasPhoto: /^https?:\/\/[^\s]+$/.test(root.photoUrl)
    readonly property bool photoShown: root.hasPhoto && picture.phase === CachedAsyncImage.Success
    // The height in points of the band at the top where the photo shows clearly; the garage's
    // header begins below it.
    property real photoBand: 200
    readonly property real bandEnd: root.height > 0 ? Math.min(1, root.photoBand / root.height) : 1

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: AppColor.background
    }

    Item {
        id: photoLayer

        anchors.fill: parent
        visible: root.hasPhoto
        opacity: root.photoShown ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }

        CachedAsyncImage {
            id: picture

            anchors.fill: parent
            url: root.hasPhoto ? root.photoUrl : ""
            fillMode: CachedAsyncImage.PreserveAspectCrop
            clip: true
        }

        // The blurred lower part, only where the renderer can blur (loaded by address, so the
        // software renderer never imports the effects).
        Loader {
            anchors.fill: parent
            active: root.photoShown && GraphicsInfo.api !== GraphicsInfo.Software
            source: "GarageBackdropBlur.qml"
            onLoaded: item.photo = picture
        }
    }

    // The veil over the photo, a little stronger in the dark appearance. The photo shows clearly in
    // the band at the top that the garage leaves free of text (`photoBand` points); from there down
    // the header, the list's hint and its last row lie on the veil, which is strong enough that
    // secondary text reads at 4.5:1 over any photo, a black or a white one too.
    Rectangle {
        objectName: "photoVeil"
        anchors.fill: parent
        visible: root.hasPhoto

        gradient: Gradient {
            GradientStop { position: 0; color: root.veil(AppColor.dark ? 0.55 : 0.5) }
            GradientStop { position: root.bandEnd * 0.7; color: root.veil(0.12) }
            GradientStop { position: root.bandEnd; color: root.veil(0.9) }
            GradientStop { position: 1; color: root.veil(0.9) }
        }
    }

    function veil(opacity: real): color {
        return Qt.rgba(AppColor.background.r, AppColor.background.g, AppColor.background.b, opacity);
    }
}
