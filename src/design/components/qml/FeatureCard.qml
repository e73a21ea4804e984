pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A titled card that frames one feature panel: the title (with the beta pill when `beta`) above
// the caller's content, on the glass card padded by QMSpacing.l.
//
//     FeatureCard { width: parent.width; title: Texts.featureText("Gefahren", "Hazards"); beta: true; Text { ... } }
QMCard {
    id: root

    // The card title, shown as given.
    required property string title
    // Show the beta pill after the title.
    property bool beta: false
    // The card's body, laid out below the title at the card's inner width.
    default property alias content: body.data

    padding: QMSpacing.l

    cardContent: Column {
        width: root.width - 2 * root.padding
        spacing: QMSpacing.m

        Row {
            spacing: QMSpacing.s

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 2 * root.padding - (badge.visible ? badge.width + QMSpacing.s : 0))
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            BetaBadge {
                id: badge

                anchors.verticalCenter: parent.verticalCenter
                visible: root.beta
            }
        }

        Item {
            id: body

            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
