pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A glass card of rows and dividers, stacked without gaps at the card's full width, standing
// QMSpacing.l off the screen edges:
//
//     QMGroup { width: parent.width; QMListRow { ... } QMDivider { inset: 68 } QMListRow { ... } }
Item {
    id: root

    // The rows and dividers, top to bottom; each is given the card's width.
    default property alias content: stack.data

    implicitWidth: 320
    implicitHeight: card.implicitHeight

    QMGlassModifier {
        id: card

        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        height: stack.implicitHeight
        implicitHeight: stack.implicitHeight
        radius: QMRadius.l

        Column {
            id: stack

            width: card.width

            function fitChildren() {
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i];
                    child.width = Qt.binding(() => stack.width);
                }
            }

            onChildrenChanged: fitChildren()
        }
    }
}
