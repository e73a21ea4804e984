pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// A place for another part's view that this build may not have yet: it shows the view at `source`
// once that exists, and nothing (taking no space) until then.
Item {
    id: root

    // The view's QML file; shown only when it is part of the build. Read once, when the slot is made.
    required property url source
    // Properties handed to the view once it is loaded.
    property var properties: ({})

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader

        width: root.width
        // The properties go in at creation, so a view may declare them required.
        Component.onCompleted: {
            if (SafetyRules.viewExists(root.source))
                ScreenTypes.whenLoaded(loader, root.source, () => loader.setSource(root.source, root.properties));
        }
    }
}
