pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Partners

// The administrator's partner applications ("API-Anträge"): outside apps that apply for the safety
// interface, under the filters open, approved and declined, each as a card with what the applicant
// submitted. Decisions are confirmed first; a key that an approval returns is shown once and may be
// copied to this device's clipboard, where it expires after 120 s. The screen loads each time it
// comes into view and on the refresh action. Pushed onto a StackView it pops itself; alone it asks
// its host through `closed`.
SafetyPage {
    id: root

    // The selected filter: 0 open, 1 approved, 2 declined.
    property int filter: 0
    // The ids of the applications whose review box is ticked; kept on this screen only.
    property var reviewed: ({})
    // The application (its id) and the action waiting for confirmation; empty for none.
    property string confirmId
    property string confirmAction
    readonly property PartnerApplicationsModel vm: model
    readonly property var cards: root.vm.revision >= 0 ? root.vm.visible(root.filter) : []

    signal closed()

    function setReviewed(id: string, on: bool) {
        const next = Object.assign({}, root.reviewed);
        if (on)
            next[id] = true;
        else
            delete next[id];
        root.reviewed = next;
    }

    function ask(id: string, action: string) {
        root.confirmId = id;
        root.confirmAction = action;
        confirmDialog.open();
    }

    title: Texts.featureText("API-Anträge", "API applications")
    canGoBack: true
    refreshable: true
    trailingBusy: root.vm.busy
    onBack: {
        const view = root.StackView.view;
        if (view)
            view.pop();
        else
            root.closed();
    }
    onTrailingTriggered: root.vm.startLoad()

    PartnerApplicationsModel {
        id: model
    }

    Component.onCompleted: if (root.visible) root.vm.startLoad()
    onVisibleChanged: if (root.visible) root.vm.startLoad()

    Column {
        width: parent.width
        spacing: 14

        Row {
            objectName: "filters"
            width: parent.width
            spacing: QMSpacing.s

            Repeater {
                model: [Texts.featureText("Offen", "Open"), Texts.featureText("Freigegeben", "Approved"),
                        Texts.featureText("Abgelehnt", "Declined")]

                QuillmereChip {
                    required property string modelData
                    required property int index

                    title: modelData
                    isSelected: root.filter === index
                    onAction: root.filter = index
                }
            }
        }

        Item {
            width: parent.width
            height: busyIndicator.implicitHeight
            visible: root.vm.busy

            QMActivityIndicator {
                id: busyIndicator

                anchors.horizontalCenter: parent.horizontalCenter
                color: AppColor.accent
            }
        }

        Text {
            objectName: "errorText"
            width: parent.width
            visible: root.vm.error !== ""
            text: root.vm.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }

        Text {
            objectName: "infoText"
            width: parent.width
            visible: root.vm.info !== ""
            text: root.vm.info
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.accent
        }

        Text {
            objectName: "emptyText"
            width: parent.width
            visible: !root.vm.busy && root.cards.length === 0
            text: Texts.featureText("Keine Anträge in dieser Ansicht.", "No applications in this view.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        Repeater {
            model: root.cards

            PartnerApplicationCard {
                required property var modelData

                objectName: "applicationCard"
                width: parent.width
                card: modelData
                reviewed: root.reviewed[modelData.id] === true
                busy: root.vm.busy
                onReviewToggled: on => root.setReviewed(modelData.id, on)
                onDecisionRequested: action => root.ask(modelData.id, action)
                onResendRequested: root.vm.startResendMail(modelData.id)
                onLinkRequested: address => root.vm.openLink(address)
            }
        }
    }

    SafetyConfirmDialog {
        id: confirmDialog

        title: root.confirmId === "" && root.confirmAction === "" ? "" : root.vm.confirmTitle(root.confirmId, root.confirmAction)
        message: root.confirmAction === "" ? "" : root.vm.confirmMessage(root.confirmId, root.confirmAction)
        actionTitle: root.confirmAction === "approve" ? Texts.featureText("Freigeben", "Approve")
                   : root.confirmAction === "reject" ? Texts.featureText("Ablehnen", "Decline")
                   : Texts.featureText("Zugang sperren", "Revoke access")
        destructive: root.confirmAction !== "approve"
        closesUnderUrgentLayer: true
        onAccepted: {
            const id = root.confirmId;
            const action = root.confirmAction;
            root.confirmId = "";
            root.confirmAction = "";
            root.vm.startReview(id, action);
        }
    }

    Connections {
        target: root.vm

        function onOneTimeKeyChanged() {
            if (root.vm.oneTimeKey !== "")
                keyAlert.open();
        }
    }

    OneTimeKeyAlert {
        id: keyAlert

        objectName: "keyAlert"
        title: Texts.featureText("Schlüssel einmalig anzeigen", "One-time key")
        message: root.vm.oneTimeKey + "\n\n" + Texts.featureText("Nur auf dem Server des Partners speichern, niemals in einer App.",
                                                                 "Store only on the partner's server, never inside an app.")
        copyTitle: Texts.featureText("Kopieren", "Copy")
        closeTitle: "OK"
        onCopyRequested: root.vm.copyOneTimeKey()
        onDismissed: root.vm.dismissOneTimeKey()
    }
}
