pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// A place for a view of another part of the app (see FeedViewSlots.h for the names and what each
// view receives). It shows nothing, and takes no touches, while nothing provides the view.
//
//     FeedSlot { view: "profile"; arguments: ({ uid: screen.openUid }) }
Item {
    id: root

    // The slot's name.
    required property string view
    // The view's initial properties.
    property var arguments: ({})
    // The view's file; empty while nothing provides it.
    readonly property url source: FeedViewSlots.view(root.view)
    readonly property bool filled: root.source.toString() !== ""
    // The loaded view; null while the slot is empty.
    readonly property Item item: loader.item

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    visible: root.filled

    // Later arguments reach the loaded view too (a follow capsule's new state).
    onArgumentsChanged: {
        if (!loader.item)
            return;
        for (const name in root.arguments)
            loader.item[name] = root.arguments[name];
    }

    Loader {
        id: loader

        anchors.fill: parent
        Component.onCompleted: {
            if (root.filled)
                ScreenTypes.whenLoaded(loader, root.source, () => loader.setSource(root.source, root.arguments));
        }
    }
}
