pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The frosted rounded surface of cards, bars and panels, wrapped around its content:
//
//     QMGlassModifier { radius: QMRadius.l; Text { ... } }
//
// The surface takes the implicit size of its content. Behind the content lies the translucent glass
// fill; over it a hairline border in the glass border colour. A surface that floats over moving
// content (a bar over a list) names that content as its `blurSource`: where the renderer can blur,
// the content shows through frosted. Without a blur source, and always under the software renderer,
// the fill alone stands for the frosted material.
Item {
    id: root

    // Corner radius of the surface, in points.
    property real radius: QMRadius.l
    // What lies behind the surface: an item drawn before it that does not contain the surface itself
    // (the capture would otherwise include the glass).
    property Item blurSource: null
    // True where the surface really blurs its blur source.
    readonly property bool blurs: blurSource !== null && GraphicsInfo.api !== GraphicsInfo.Software
    // Where the surface does not blur, its fill is the glass colour without translucency: a sheet
    // that holds text over moving content sets it, so that nothing beneath shows through its text.
    property bool solidWithoutBlur: false
    // The surface's content; it is laid out inside the surface and clipped to it.
    default property alias content: contentArea.data

    implicitWidth: contentArea.childrenRect.x + contentArea.childrenRect.width
    implicitHeight: contentArea.childrenRect.y + contentArea.childrenRect.height

    Rectangle {
        id: fill

        objectName: "glassFill"
        anchors.fill: parent
        radius: root.radius
        color: root.solidWithoutBlur && !root.blurs
               ? Qt.rgba(AppColor.glassFill.r, AppColor.glassFill.g, AppColor.glassFill.b, 1) : AppColor.glassFill
        antialiasing: true
    }

    Loader {
        objectName: "glassBlur"
        anchors.fill: parent
        active: root.blurs
        // Loaded by address, so that renderers without shaders never import the blur effects.
        source: "QMGlassBlur.qml"
        onLoaded: item.surface = root
    }

    Item {
        id: contentArea

        anchors.fill: parent
        clip: true
    }

    Rectangle {
        objectName: "glassBorder"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 0.5
        border.color: AppColor.glassBorder
        antialiasing: true
    }
}
