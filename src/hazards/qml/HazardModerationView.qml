pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Moderation
import Quillmere.Safety
import Quillmere.Hazards

// The moderators' list of hazard reports: one card per report with its title, time, position and
// whether it is hidden; its picture on request; hide or show, and delete after a confirmation.
// It loads each time it is shown and after every action that went through; pull down to reload.
// Which riders reach it is the menu's decision; the backend checks the role again.
Item {
    id: root

    // The screen's state; made by the screen.
    readonly property HazardModerationModel model: ownModel
    // The report waiting for the delete confirmation; empty for none.
    property string pendingDelete

    onPendingDeleteChanged: if (root.pendingDelete.length > 0) {
        deleteDialog.reportId = root.pendingDelete;
        deleteDialog.open();
    }

    // Loads when first shown and again each time the rider comes back to it.
    property bool leftOnce: false
    Component.onCompleted: root.model.startLoad()
    StackView.onDeactivated: root.leftOnce = true
    StackView.onActivated: if (root.leftOnce) root.model.startLoad()

    HazardModerationModel {
        id: ownModel
    }

    Rectangle {
        anchors.fill: parent
        color: AppColor.background
    }

    ModerationHeader {
        id: header

        width: parent.width
        page: root
        title: Texts.featureText("Meldungen moderieren", "Moderate reports")
    }

    Column {
        id: top

        anchors.top: header.bottom
        width: parent.width
        topPadding: QMSpacing.l
        bottomPadding: visibleChildren.length > 0 ? QMSpacing.m : 0
        spacing: QMSpacing.m

        QMActivityIndicator {
            visible: root.model.busy
            anchors.horizontalCenter: parent.horizontalCenter
            color: AppColor.paletteAccent
        }

        Text {
            objectName: "moderationMessage"
            visible: root.model.message.length > 0
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.model.message
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }

        Text {
            objectName: "noReports"
            visible: root.model.reports.length === 0 && !root.model.busy && root.model.message.length === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: Texts.featureText("Keine Meldungen.", "No reports.")
            font.pixelSize: QMFont.body
            color: AppColor.textSecondary
        }
    }

    ListView {
        id: list

        objectName: "hazardModerationList"
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: QMSpacing.m
        model: root.model.reports
        ScrollIndicator.vertical: ScrollIndicator {}

        // Pull to refresh.
        onDragEnded: if (verticalOvershoot < -60) root.model.startLoad()

        delegate: QMCard {
            id: card

            required property var modelData

            objectName: "hazardCard"
            x: QMSpacing.l
            width: list.width - 2 * QMSpacing.l
            height: cardColumn.implicitHeight + 2 * padding

            Column {
                id: cardColumn

                width: parent.width
                spacing: QMSpacing.s

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: card.modelData.title
                    font.pixelSize: QMFont.body
                    color: AppColor.textPrimary
                }

                Text {
                    objectName: "hazardDetail"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: card.modelData.detail
                    font.pixelSize: QMFont.caption
                    color: AppColor.textSecondary
                }

                Image {
                    visible: card.modelData.image.toString().length > 0
                    width: parent.width
                    height: visible ? 200 : 0
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    source: card.modelData.image
                }

                Flow {
                    width: parent.width
                    spacing: QMSpacing.l

                    HazardCardAction {
                        objectName: "viewImage"
                        visible: card.modelData.hasImage && card.modelData.image.toString().length === 0
                        text: Texts.featureText("Bild ansehen", "View image")
                        onActivated: root.model.startLoadImage(card.modelData.id)
                    }

                    HazardCardAction {
                        objectName: card.modelData.hidden ? "showReport" : "hideReport"
                        enabled: !root.model.busy
                        text: card.modelData.hidden ? Texts.featureText("Einblenden", "Show")
                                                    : Texts.featureText("Ausblenden", "Hide")
                        onActivated: root.model.startAct(card.modelData.id, card.modelData.hidden ? "show" : "hide")
                    }

                    HazardCardAction {
                        objectName: "deleteReport"
                        enabled: !root.model.busy
                        color: AppColor.errorText
                        text: Texts.featureText("Löschen", "Delete")
                        onActivated: root.pendingDelete = card.modelData.id
                    }
                }
            }
        }
    }

    SafetyConfirmDialog {
        id: deleteDialog

        // The report asked about; stays while the dialog closes.
        property string reportId

        objectName: "deleteDialog"
        title: Texts.featureText("Meldung endgültig löschen?", "Delete report permanently?")
        message: Texts.featureText("Meldung und Bild werden gelöscht.", "The report and its image are deleted.")
        actionTitle: Texts.featureText("Löschen", "Delete")
        destructive: true
        closesUnderUrgentLayer: true
        onAccepted: {
            root.pendingDelete = "";
            root.model.startAct(deleteDialog.reportId, "delete");
        }
        onClosed: root.pendingDelete = ""
    }
}
