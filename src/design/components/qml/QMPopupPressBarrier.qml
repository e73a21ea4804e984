import QtQuick
import QtQuick.Templates as T
import Quillmere.Design

// The press barrier of a popup, laid in the popup's own item beneath its background and content so
// that it covers the popup's whole area, its padding included. Under Qt 6.4 a tap on a button of a
// popup, or anywhere on a drawer, also reaches the tap handlers of the screen beneath: the row that
// opened a sheet would open it again with the tap that closed it. QMPopup, QMDrawer and QMMenu hold
// one each; a popup of the app is built on one of them.
QMPressBarrier {
    // The popup whose area this barrier covers.
    required property T.Popup popup

    // The popup's own item holds its content item.
    parent: popup.contentItem ? popup.contentItem.parent : null
    anchors.fill: parent
    // Beneath the background (-1 unless it says otherwise) and the content.
    z: -2
}
