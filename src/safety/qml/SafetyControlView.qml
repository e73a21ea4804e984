pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The administrator's "SOS administration": a frame around the safety partners' administration
// panels, with its own status model. It makes no calls of its own.
SafetyPage {
    id: root

    title: Texts.featureText("SOS-Verwaltung", "SOS administration")
    toastTarget: vm
    canGoBack: true

    SafetyViewModel {
        id: vm
    }

    // The panels of the safety-partner tools, once they are part of the app.
    SafetyViewSlot {
        width: parent.width
        source: "qrc:/qt/qml/Quillmere/Partners/qml/SafetyAdminPanels.qml"
        properties: ({ vm: vm })
    }
}
