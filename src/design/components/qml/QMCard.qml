pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A card: its content padded on all four edges and laid on the glass surface of radius QMRadius.l.
//
//     QMCard { padding: QMSpacing.l; Column { ... } }
//
// The content takes the card's width less the padding; the card takes the content's height.
QMGlassModifier {
    id: root

    // Space between the glass edge and the content on every side, in points.
    property real padding: QMSpacing.l
    default property alias cardContent: inner.data

    radius: QMRadius.l
    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    Item {
        id: inner

        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        height: root.height - 2 * root.padding
    }
}
