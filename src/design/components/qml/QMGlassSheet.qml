pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The background of the app's sheets: the glass material with the large corner radius, under the
// sheet's content, which fills it.
//
//     Popup { background: null; contentItem: QMGlassSheet { CommentsView { anchors.fill: parent } } }
Item {
    id: root

    default property alias content: contentArea.data

    QMGlassModifier {
        anchors.fill: parent
        radius: QMRadius.xl
    }

    Item {
        id: contentArea

        anchors.fill: parent
    }
}
