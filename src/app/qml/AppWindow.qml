import QtQuick
import QtQuick.Window
import Quillmere.App
import Quillmere.Shell

// The phone-sized window of the desktop build: the root view, or the notice when the backend
// configuration was not built into the app. (Not declared bound, for the Loader: see RootView.qml.)
Window {
    id: root

    // Whether the backend configuration resource was found at start-up; final for the process.
    required property bool backendConfigured
    // A shared link handed to the app at start (empty when none).
    property url openedUrl

    width: 390
    height: 844
    visible: true
    title: "Quillmere"

    Loader {
        anchors.fill: parent
        sourceComponent: root.backendConfigured ? rootView : configMissing
    }

    Component {
        id: rootView

        RootView {
            openedUrl: root.openedUrl
        }
    }

    Component {
        id: configMissing

        QuillmereAppearanceModifier {
            ConfigMissingView {}
        }
    }
}
