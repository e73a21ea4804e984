pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Shell

// Applies the rider's look to a view tree: the chosen light or dark appearance takes effect at once
// (the colour tokens follow it), and a new palette builds the content again from scratch, so view
// state under it (scroll positions, typed text, pushed screens) starts afresh and every palette
// colour is read anew.
//
//     QuillmereAppearanceModifier { anchors.fill: parent; RootContent {} }
Item {
    id: root

    // The view tree; built once, and again whenever the palette changes.
    default property Component content
    // The stored appearance and palette and the scheme in force.
    readonly property AppearanceModifierState state: modifierState
    // The content as currently built; null while none is.
    readonly property Item contentItem: loader.item

    AppearanceModifierState {
        id: modifierState

        onPaletteChanged: {
            loader.active = false;
            loader.active = true;
        }
    }

    Loader {
        id: loader

        anchors.fill: parent
        sourceComponent: root.content
    }
}
