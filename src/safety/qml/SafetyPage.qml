pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Quillmere.Design

// A page of the safety tab's own navigation: a bar with the title (and a way back when the page
// was pushed, and an optional trailing action) over a scrolling column on the backdrop.
Item {
    id: root

    // The inline title.
    required property string title
    // Shows the back button; the host pops the page on `back`.
    property bool canGoBack: false
    // Offers the trailing "refresh" bar action.
    property bool refreshable: false
    property bool trailingEnabled: true
    // The work the trailing action started still runs: its symbol keeps turning until it ends.
    property bool trailingBusy: false
    // The trailing symbol is turning: once for every tap, and on for as long as `trailingBusy`.
    readonly property bool trailingTurning: turn.running
    // The screen's status model, whose message shows as a toast; null for none.
    property QtObject toastTarget: null
    // The content has what decides its layout (its status has arrived). Until then it stays hidden
    // and takes no tap: what a rider aims at must not move away under the finger as it loads.
    property bool settled: true
    // Padding of the content column.
    property real contentPadding: QMSpacing.xl
    // The content of the scrolling column.
    default property alias content: column.data
    readonly property alias flickable: scroller

    signal back()
    signal trailingTriggered()

    // Scrolls the least that shows `item` (a part of the content) whole, so that an answer to a
    // tap near the end of the page does not stay hidden below it.
    function reveal(item: Item) {
        // Columns place their children at the next frame; the place is needed now.
        for (let up = item.parent; up; up = up.parent) {
            if (up.forceLayout)
                up.forceLayout();
            if (up === column)
                break;
        }
        const top = item.mapToItem(column, 0, 0).y + root.contentPadding;
        const bottom = top + item.height + root.contentPadding;
        const limit = Math.max(0, scroller.contentHeight - scroller.height);
        if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(limit, bottom - scroller.height);
        else if (top - root.contentPadding < scroller.contentY)
            scroller.contentY = Math.max(0, top - root.contentPadding);
    }

    QMBackdrop {
        anchors.fill: parent
    }

    Item {
        id: bar

        width: root.width
        height: 44 + QMSpacing.s

        Text {
            anchors.centerIn: parent
            // Centred between the bar's buttons; without a trailing one the title may use more room.
            width: root.width - 2 * (root.refreshable ? 88 : 56)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Item {
            objectName: "backButton"
            visible: root.canGoBack
            x: QMSpacing.s
            width: 44
            height: parent.height

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Zurück", "Back")
            Accessible.onPressAction: root.back()

            QMSymbol {
                anchors.centerIn: parent
                name: "chevron.right"
                rotation: 180
                size: QMFont.title3
                weight: Font.DemiBold
                color: AppColor.accent
            }

            TapHandler {
                onTapped: root.back()
            }
        }

        Item {
            objectName: "trailingButton"
            visible: root.refreshable
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.s
            width: 44
            height: parent.height
            enabled: root.trailingEnabled
            opacity: enabled ? 1 : 0.35

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Aktualisieren", "Refresh")
            Accessible.onPressAction: root.trailingTriggered()

            // A circular arrow.
            Shape {
                id: refreshSymbol

                anchors.centerIn: parent
                width: 22
                height: 22
                antialiasing: true

                ShapePath {
                    strokeWidth: 2
                    strokeColor: AppColor.accent
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap

                    PathAngleArc {
                        centerX: 11
                        centerY: 11
                        radiusX: 8
                        radiusY: 8
                        startAngle: -60
                        sweepAngle: 300
                    }
                }

                // The arrow's head, outlined as well as filled: the hardware renderer leaves a fill
                // this small out, and the ring alone would read as a spinner that never stops.
                ShapePath {
                    strokeWidth: 2
                    strokeColor: AppColor.accent
                    fillColor: AppColor.accent
                    joinStyle: ShapePath.RoundJoin
                    startX: 15
                    startY: 1

                    PathLine { x: 20; y: 6.5 }
                    PathLine { x: 13; y: 8.5 }
                    PathLine { x: 15; y: 1 }
                }
            }

            // A reload from a nearby server ends before anything on the page changes: the turn
            // tells the rider that the tap was taken.
            NumberAnimation {
                id: turn

                target: refreshSymbol
                property: "rotation"
                from: 0
                to: 360
                duration: 700
                easing.type: Easing.InOutQuad
                onFinished: if (root.trailingBusy) turn.start()
            }

            TapHandler {
                onTapped: {
                    turn.start();
                    root.trailingTriggered();
                }
            }
        }
    }

    Flickable {
        id: scroller

        anchors.top: bar.bottom
        width: root.width
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 2 * root.contentPadding
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: column

            x: root.contentPadding
            y: root.contentPadding
            width: scroller.width - 2 * root.contentPadding
            spacing: QMSpacing.xl
            visible: root.settled
        }
    }

    Text {
        objectName: "pageLoading"
        visible: !root.settled
        anchors.top: bar.bottom
        anchors.topMargin: root.contentPadding
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: Texts.featureText("Wird geladen …", "Loading …")
        font.pixelSize: QMFont.subheadline
        color: AppColor.textSecondary
    }

    ToastModifier {
        anchors.fill: parent
        visible: root.toastTarget !== null
        target: root.toastTarget
        property: "message"
    }
}
