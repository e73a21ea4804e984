pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The frosted rounded surface of cards, bars and panels, wrapped around its content:
//
//     QMGlassModifier { radius: QMRadius.l; Text { ... } }
//
// The surface takes the implicit size of its content. Behind the content lies the translucent glass
// fill; over it a hairline border in the glass border colour. Qt Quick 6.4 offers no blur without
// compiled shaders, so the fill alone stands for the frosted material on every renderer (the
// software renderer could not blur in any case).
Item {
    id: root

    // Corner radius of the surface, in points.
    property real radius: QMRadius.l
    // The surface's content; it is laid out inside the surface and clipped to it.
    default property alias content: contentArea.data

    implicitWidth: contentArea.childrenRect.x + contentArea.childrenRect.width
    implicitHeight: contentArea.childrenRect.y + contentArea.childrenRect.height

    Rectangle {
        id: fill

        objectName: "glassFill"
        anchors.fill: parent
        radius: root.radius
        color: AppColor.glassFill
        antialiasing: true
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
