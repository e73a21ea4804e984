pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One row of a settings-style list: a tinted symbol tile, the title with an optional badge, an
// optional subtitle (two lines unless told otherwise) and an optional chevron. The row has no
// background and no tap of its own; the screen puts a TapHandler (or a link) over its whole rectangle.
//
//     QMListRow { width: parent.width; icon: "envelope"; title: ...; tint: AppColor.accent; showsChevron: true }
Item {
    id: root

    // Name of the symbol shown in the tile.
    required property string icon
    // Shown as given, on up to two lines.
    required property string title
    // A second, smaller line of at most `subtitleLines` lines; empty for none.
    property string subtitle
    // How many lines the subtitle may take before it is cut; 0 for no limit, for a subtitle that
    // must be read whole.
    property int subtitleLines: 2
    // Colour of the symbol and, faintly, of its tile.
    required property color tint
    // Show the trailing chevron of a row that leads somewhere.
    property bool showsChevron: false
    // A short QMBadge after the title (below it when both do not fit); empty for none.
    property string badge

    readonly property real textLeft: QMSpacing.l + tile.width + QMSpacing.m
    readonly property real textRight: root.width - QMSpacing.l - (chevron.visible ? chevron.width + QMSpacing.s : QMSpacing.s)

    implicitWidth: 320
    implicitHeight: Math.max(tile.height, texts.implicitHeight) + 2 * 12

    Accessible.role: Accessible.ListItem
    Accessible.name: root.subtitle.length > 0 ? root.title + ", " + root.subtitle : root.title

    Rectangle {
        id: tile

        x: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: QMRadius.s
        antialiasing: true
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.14)

        QMSymbol {
            anchors.centerIn: parent
            name: root.icon
            size: 17
            weight: Font.Medium
            color: root.tint
        }
    }

    Column {
        id: texts

        x: root.textLeft
        width: Math.max(0, root.textRight - root.textLeft)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        // The badge follows the title on its line, or goes below it when both do not fit (a long
        // German title is never cut short for a badge).
        Flow {
            width: parent.width
            spacing: QMSpacing.xs

            Text {
                id: titleText

                objectName: "title"
                width: Math.min(implicitWidth, parent.width)
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
            }

            Item {
                objectName: "badge"
                width: badgePill.width
                height: titleMetrics.height
                visible: root.badge.length > 0

                QMBadge {
                    id: badgePill

                    anchors.verticalCenter: parent.verticalCenter
                    text: root.badge
                }
            }

            FontMetrics {
                id: titleMetrics

                font: titleText.font
            }
        }

        Text {
            objectName: "subtitle"
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: root.subtitleLines > 0 ? root.subtitleLines : undefined
            elide: Text.ElideRight
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
            visible: root.subtitle.length > 0
        }
    }

    QMSymbol {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: QMFont.caption
        weight: Font.DemiBold
        color: AppColor.textSecondary
        opacity: 0.7
        visible: root.showsChevron
    }
}
