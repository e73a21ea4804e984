import QtQuick
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Shell

// The sheet of a received safety alert, over everything but the countdown: the root view loads this
// file when an alert is first shown, so its screen's modules wait for no start. Pulled down far
// enough, it closes. (Not declared bound, for the Loader: see RootView.qml.)
Item {
    id: root

    // The root view's model: the received incident and closing the sheet.
    required property RootViewModel model

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.35
    }

    QMCover {
        anchors.fill: parent
    }

    QMGlassSheet {
        id: sheet

        y: parent.height * 0.06 + Math.max(0, drag.translation.y)
        width: parent.width
        height: parent.height * 0.94

        ReceivedSafetyAlertView {
            anchors.fill: parent
            anchors.topMargin: QMSpacing.xl
            incidentId: root.model.receivedIncidentId
            // The contact has the sheet before their eyes: only the rider's own countdown lies over
            // it. Only then does the server hear that the contact opened the position.
            onScreen: !root.model.showsCountdown
            onCloseRequested: root.model.closeReceivedAlert()
        }

        // The grabber: pulled down far enough, the sheet closes.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: QMSpacing.s
            width: 36
            height: 5
            radius: 2.5
            color: AppColor.separator
        }

        Item {
            width: parent.width
            height: QMSpacing.xxl * 2

            DragHandler {
                id: drag

                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > sheet.height * 0.2) root.model.closeReceivedAlert()
            }
        }
    }
}
