pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The main action of a safety screen: full width, at least 52 points high, in the palette's brand
// colours, or white on the deep alarm red for an alarming action (on the error colour itself white
// would read at only 3:1). Pressed it dims and shrinks a little; disabled its fill stays faint, also
// under a finger, while its label turns to the secondary text colour: faded with the fill, the label
// would read at about 1.2:1, and a rider must still read what the button would do (3:1 and more on
// every palette and appearance).
Item {
    id: root

    // The button's label.
    required property string title
    // The red variant for alarming actions.
    property bool danger: false
    // A symbol before the label; empty for none.
    property string symbol: ""
    // A tap turns the button into its opposite where it stands ("Start test" into "Stop test") or
    // brings something else under the finger: the next tap within a double tap's interval reaches
    // nothing, so a double tap does not undo what the first did, and the taps of the burst that
    // took an urgent layer away reach it not at all.
    property bool turnsInPlace: false

    signal clicked()

    implicitWidth: 320
    implicitHeight: Math.max(52, label.implicitHeight + 2 * QMSpacing.m)
    opacity: root.enabled && tap.pressed ? 0.75 : 1.0

    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Rectangle {
        objectName: "buttonFill"
        anchors.fill: parent
        radius: QMRadius.m + 2
        color: Qt.alpha(root.danger ? AppColor.signalFill : AppColor.brand, root.enabled ? 1.0 : 0.35)
        scale: tap.pressed && root.enabled ? 0.985 : 1

        QMSymbol {
            objectName: "buttonSymbol"
            visible: root.symbol.length > 0
            x: label.x + (label.width - label.contentWidth) / 2 - label.symbolRoom
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: QMFont.headline
            weight: Font.DemiBold
            color: label.color
        }

        Text {
            id: label

            objectName: "buttonLabel"
            // What the symbol takes before the label; the two stay centred together.
            readonly property real symbolRoom: root.symbol.length > 0 ? QMFont.headline + QMSpacing.s : 0

            anchors.centerIn: parent
            anchors.horizontalCenterOffset: label.symbolRoom / 2
            width: parent.width - 2 * QMSpacing.l - label.symbolRoom
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: !root.enabled ? AppColor.textSecondary : root.danger ? "white" : AppColor.onBrand
        }
    }

    TapHandler {
        id: tap

        enabled: root.enabled
        onTapped: {
            if (root.turnsInPlace) {
                // The frightened taps that took the SOS countdown or an alert away.
                if (TapShield.continuesBurst())
                    return;
                TapShield.holdNextTap();
            }
            root.clicked();
        }
    }
}
