pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The banner area of a profile without a banner: the card colour under a faint brand gradient,
// with, on request, the hint "Add banner". The hint is only a picture; the screen decides what a tap
// does.
Item {
    id: root

    // Whether to show the hint that invites adding a banner.
    property bool showsHint: false

    // The item's height is the banner's height; callers set it, as they set the full width.
    implicitHeight: 180
    clip: true

    Rectangle {
        anchors.fill: parent
        color: AppColor.card
    }

    Rectangle {
        anchors.fill: parent
        opacity: 0.22
        gradient: BrandGradient {}
    }

    Row {
        anchors.centerIn: parent
        visible: root.showsHint
        spacing: QMSpacing.xs

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "plus"
            size: QMFont.subheadline
            weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            text: Texts.featureText("Banner hinzufügen", "Add banner")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
