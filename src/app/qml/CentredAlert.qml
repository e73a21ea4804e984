pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// An alert in the middle of the root view: a dimmed area that takes every tap, so nothing beneath
// fires while the alert is up, and a glass card with a headline over the alert's own content.
Item {
    id: root

    // The headline.
    required property string title
    // The card's widest width, and the margin a narrower window keeps on each side of it.
    property real maxCardWidth: 300
    property real sideMargin: QMSpacing.xl
    // The card's content below the headline, stacked.
    default property alias content: content.data

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.35
    }

    QMCover {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: alert
        radius: QMRadius.l
        color: AppColor.card
    }

    QMGlassModifier {
        id: alert

        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * root.sideMargin, root.maxCardWidth)
        height: content.implicitHeight + 2 * QMSpacing.l
        radius: QMRadius.l

        Column {
            id: content

            x: QMSpacing.l
            y: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            spacing: QMSpacing.m

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }
        }
    }
}
