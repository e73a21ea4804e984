pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design

// A sheet of the sign-in screen: it rises from the bottom while `shown`, builds its content afresh
// for every presentation, and goes when the rider swipes it down or the content asks to close.
// Either way it reports `dismissed`, and the owner lowers its flag. While it is open it is a modal
// layer (ModalLayers): a sheet opened above it takes its content out of reach, and what lies
// beneath it is the owner's to disable.
QMDrawer {
    id: root

    // The owner's flag: the sheet is wanted.
    required property bool shown
    // Builds the content; the content may emit closeRequested().
    required property Component content

    // The sheet closed (swiped away or closed by its content).
    signal dismissed()

    // This sheet's token among the open modal layers; 0 while closed.
    property int layer: 0

    edge: Qt.BottomEdge
    // Swiping up from the edge must not open a sheet; swiping an open one down closes it.
    dragMargin: 0
    modal: true
    padding: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height - QMSpacing.xxl * 2 : 0

    background: Rectangle {
        color: AppColor.background
        radius: QMRadius.xl
        antialiasing: true
    }

    contentItem: QMContentLoader {
        id: loader

        active: root.visible
        onFailed: root.close()
        enabled: root.layer !== 0 && ModalLayers.top === root.layer
        sourceComponent: root.content
        clip: true
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true

        function onCloseRequested() {
            root.close();
        }
    }

    onShownChanged: root.shown ? root.open() : root.close()
    onAboutToShow: if (root.layer === 0) root.layer = ModalLayers.enter()
    onClosed: {
        ModalLayers.leave(root.layer);
        root.layer = 0;
        root.dismissed();
    }
    Component.onCompleted: if (root.shown) root.open()
    Component.onDestruction: ModalLayers.leave(root.layer)
}
