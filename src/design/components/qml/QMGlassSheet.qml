pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The background of the app's sheets: the glass material with the large corner radius, under the
// sheet's content, which fills it. A tap anywhere on the sheet stays in it (QMPressBarrier).
//
//     QMPopup { background: null; contentItem: QMGlassSheet { CommentsView { anchors.fill: parent } } }
Item {
    id: root

    default property alias content: contentArea.data

    QMPressBarrier {
        anchors.fill: parent
    }

    // A sheet has nothing to blur (no blur source): the translucent fill alone would let the screen
    // beneath show through its fields and texts.
    QMGlassModifier {
        anchors.fill: parent
        radius: QMRadius.xl
        solidWithoutBlur: true
    }

    Item {
        id: contentArea

        anchors.fill: parent
    }
}
