pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Media

// A rail symbol that acts when pressed.
RailIcon {
    id: root

    // What the button does, for screen readers.
    property string label

    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.tapped()

    TapHandler {
        onTapped: root.tapped()
    }
}
