import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// A view of another part of the app (FeedSlot) over the whole screen while `shown`: a pushed
// profile or chat. It hides and covers what lies beneath (QMCover), so none of it takes a tap or a
// key; the view's way back asks the host to close it.
//
// (Without "pragma ComponentBehavior: Bound": a Loader's component, which Qt 6.4 refuses to build
// in a bound file.)
//
//     FeedSlotCover { view: "profile"; shown: screen.openUid !== ""; arguments: ({ uid: screen.openUid }); onCloseRequested: screen.openUid = "" }
Loader {
    id: root

    // The slot's name (FeedViewSlots).
    required property string view
    // The view is open.
    property bool shown: false
    // The view's initial properties.
    property var arguments: ({})

    // The rider went back from the view's first screen.
    signal closeRequested()

    // One turn of the event loop later: the host's new `arguments` (the rider to show) arrive
    // together with `shown`, in an order of their own, and the view must start with the new ones.
    active: false

    Binding on active {
        value: root.shown
        delayed: true
    }

    sourceComponent: QMCover {
        backdrop: true

        FeedSlot {
            id: slot

            anchors.fill: parent
            view: root.view
            arguments: root.arguments

            Connections {
                target: slot.item
                ignoreUnknownSignals: true

                function onCloseRequested() {
                    root.closeRequested();
                }
            }
        }
    }
}
