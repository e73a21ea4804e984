import QtQuick
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.Shell

// The gate the session calls for: waiting, e-mail verification, the tabs under the consent cover, or
// sign-in. The root view loads this file apart and in the background, so that its first frame (the
// launch animation) waits for none of these screens. (Its components are not declared bound, for
// the Loader: see RootView.qml.)
Item {
    id: root

    // The root view's model: the gate, the covers that take it out of reach, the signed-in rider.
    required property RootViewModel model

    // The gate content. Out of reach while a cover or a dialog lies over it: Qt Quick would
    // hand a tap that the cover took on to the tap handlers beneath it.
    Loader {
        objectName: "gate"
        anchors.fill: parent
        enabled: !root.model.showsUpdateRequired && !root.model.showsReceivedAlert && !root.model.showsCountdown
                 && !(root.model.updateNotice.isShowing && root.model.updateNotice.hasNotice)
        sourceComponent: {
            switch (root.model.gate) {
            case RootGate.Checking: return waiting;
            case RootGate.Verification: return verification;
            case RootGate.Tabs: return tabs;
            case RootGate.Login: return login;
            default: return null;
            }
        }
    }

    Component {
        id: waiting

        SessionWaitingView {}
    }

    Component {
        id: verification

        EmailVerificationView {}
    }

    Component {
        id: login

        LoginView {}
    }

    Component {
        id: tabs

        LegalConsentGate {
            uid: root.model.uid
            model: root.model.legalConsent

            Rectangle {
                anchors.fill: parent
                color: AppColor.background

                // The tabs and their screens come from a file of their own, loaded only when the tabs
                // are shown: the start's first frame waits for none of their modules. In the
                // background: the modules of all the tabs' screens take a while to read, and the
                // launch animation goes on meanwhile.
                Loader {
                    id: mainTabs

                    objectName: "mainTabs"
                    anchors.fill: parent
                    asynchronous: true
                    Component.onCompleted: {
                        const file = Qt.resolvedUrl("MainTabs.qml");
                        ScreenTypes.whenLoaded(mainTabs, file, () => mainTabs.setSource(file, {model: root.model}));
                    }
                }
            }
        }
    }
}
