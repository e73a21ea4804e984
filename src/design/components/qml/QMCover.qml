import QtQuick
import Quillmere.Design

// A screen that lies over another one (a pushed profile or chat, the search, a lock, a cover over
// the tabs): what it covers stays out of reach. A profile or a chat has empty places where nothing
// of its own takes a press, and a press there would go on to the screen beneath (the short playing
// under a profile would pause or take a like). So the cover takes every press, touch, right click,
// wheel turn and hover on its whole area that its content leaves, as QMScrim does beside a sheet,
// and takes the keyboard focus whenever it is shown, so that no key reaches a field beneath.
// Its content lies above it and takes its own taps as usual.
//
//     Loader { active: screen.openUid !== ""; sourceComponent: QMCover { backdrop: true; ProfileStack { anchors.fill: parent } } }
//     Rectangle { gradient: ...; QMCover { anchors.fill: parent }; Column { ... } }
FocusScope {
    id: root

    // Draws the palette backdrop behind the content, so nothing beneath shows through places the
    // content leaves unpainted (a page's transparent title bar).
    property bool backdrop: false

    default property alias content: contentArea.data

    objectName: "cover"

    function takeFocus() {
        if (root.visible)
            root.forceActiveFocus();
    }

    Component.onCompleted: root.takeFocus()
    onVisibleChanged: root.takeFocus()

    QMBackdrop {
        anchors.fill: parent
        visible: root.backdrop
    }

    // Presses and touches: grabbed, so that no pointer handler beneath acts on them.
    QMPressBarrier {
        anchors.fill: parent
    }

    // The other buttons, the wheel (a list beneath would scroll) and hovering.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons & ~Qt.LeftButton
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    FocusScope {
        id: contentArea

        anchors.fill: parent
        focus: true
    }
}
