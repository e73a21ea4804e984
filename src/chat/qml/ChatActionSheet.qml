pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A choice over a chat screen, rising from its bottom edge: an optional question, one action and
// "Abbrechen". A tap outside the buttons or on "Abbrechen" dismisses it; the owner decides what shows.
// Its action is done at once (a deletion, a report, leaving a group), so the SOS countdown or a
// received alert dismisses it as it opens: that layer's button lies over this one's.
//
//     ChatActionSheet { anchors.fill: parent; shown: root.leaving; title: ...; actionTitle: ...; isDestructive: true
//                       onConfirmed: vm.leaveGroup(); onDismissed: root.leaving = false }
QMScrim {
    id: root

    property bool shown: false
    // The question above the action; empty for none.
    property string title
    required property string actionTitle
    property bool isDestructive: false

    signal confirmed()
    signal dismissed()

    visible: root.shown
    color: Qt.rgba(0, 0, 0, 0.35)
    onTapped: root.dismissed()

    Connections {
        target: ModalLayers

        function onUrgentShownChanged() {
            if (ModalLayers.urgentShown && root.shown)
                root.dismissed();
        }
    }

    Rectangle {
        objectName: "actionSheet"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QMSpacing.l
        x: QMSpacing.l
        width: parent.width - 2 * QMSpacing.l
        height: sheet.implicitHeight + 2 * QMSpacing.l
        radius: QMRadius.l
        color: AppColor.card

        QMPressBarrier {
            anchors.fill: parent
        }

        Column {
            id: sheet

            x: QMSpacing.l
            y: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            spacing: QMSpacing.s

            Text {
                visible: root.title !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                color: AppColor.textPrimary
            }

            QuillmereSecondaryButton {
                objectName: "sheetAction"
                width: parent.width
                isDestructive: root.isDestructive
                irrevocable: true
                title: root.actionTitle
                onAction: root.confirmed()
            }

            QuillmereSecondaryButton {
                width: parent.width
                title: Texts.featureText("Abbrechen", "Cancel")
                onAction: root.dismissed()
            }
        }
    }
}
