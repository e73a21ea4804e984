import QtQuick
import Quillmere.Accounts

// Covers its content with the consent screen while the rider `uid` must accept the current terms.
// It asks the model when it appears and again at every change of `uid`; while the model holds no
// answer (still asking, or the question failed) the content stays usable. Nothing but a change of
// `uid` or of the model's answer opens or closes the cover.
//
//     LegalConsentGate { uid: AuthViewModel.currentUser.uid ?? ""; model: consent; AppTabs {} }
Item {
    id: root

    // The signed-in rider; empty while nobody is.
    property string uid
    // The consent state the gate follows; the caller owns it.
    required property LegalConsentViewModel model
    // The content under the cover.
    default property alias content: contentArea.data

    // The cover is up.
    readonly property bool coverShown: root.uid.length > 0 && root.model.hasState && root.model.consentRequired

    Item {
        id: contentArea

        anchors.fill: parent
    }

    Loader {
        objectName: "consentCover"
        anchors.fill: parent
        active: root.coverShown
        sourceComponent: Component {
            LegalConsentView {
                model: root.model
            }
        }
    }

    onUidChanged: root.model.startCheck(root.uid)
    Component.onCompleted: root.model.startCheck(root.uid)
}
