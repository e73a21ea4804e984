pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The full-width secondary action: the title (a string-table key) on the muted surface with a
// hairline outline, 52 high, shrinking slightly while pressed. Disabled it keeps its colours and is
// drawn at half opacity, whether `isEnabled` or the item's own `enabled` (its own or a container's)
// turned it off: a button that takes no tap always looks so. Destructive it shows its title in the
// error colour.
//
//     QuillmereSecondaryButton { width: parent.width; title: "Abmelden"; isDestructive: true; onAction: vm.signOut() }
Item {
    id: root

    // The label's string-table key (the German text); a key without an entry shows as written.
    required property string title
    // The action may be started.
    property bool isEnabled: true
    // A tap turns the button into its opposite where it stands ("Sperren" into "Entsperren") or
    // brings something else under the finger: the next tap within a double tap's interval reaches
    // nothing, so a double tap does not undo what the first did.
    property bool turnsInPlace: false
    // The action is done at once and cannot be taken back (a sign-out, a deletion): like a button
    // that turns in place, it ignores the taps of the burst that took an urgent layer away.
    property bool irrevocable: false
    // The action deletes or ends something.
    property bool isDestructive: false
    // The colour tokens to draw with: DarkAppColor where the screen is dark whatever the appearance.
    property QtObject tokens: AppColor

    // A tap while enabled.
    signal action()

    readonly property bool takesTaps: root.isEnabled && root.enabled

    implicitWidth: 320
    implicitHeight: 52
    opacity: root.takesTaps ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: titleText.text
    Accessible.onPressAction: if (root.takesTaps) root.action()

    QMPressStyle {
        id: press

        scale: 0.97
        pressed: tap.pressed && root.takesTaps
    }

    Item {
        anchors.fill: parent
        scale: press.labelScale

        Rectangle {
            anchors.fill: parent
            radius: QMRadius.l
            antialiasing: true
            color: root.tokens.surfaceMuted
            border.width: 0.5
            border.color: root.tokens.separator
        }

        Text {
            id: titleText

            objectName: "title"
            anchors.fill: parent
            anchors.leftMargin: QMSpacing.m
            anchors.rightMargin: QMSpacing.m
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: Texts.localizedString(root.title)
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: root.isDestructive ? root.tokens.errorText : root.tokens.textPrimary
        }
    }

    TapHandler {
        id: tap

        enabled: root.takesTaps
        onTapped: {
            // The frightened taps that took the SOS countdown or an alert away reach neither.
            if ((root.turnsInPlace || root.irrevocable) && TapShield.continuesBurst())
                return;
            if (root.turnsInPlace)
                TapShield.holdNextTap();
            root.action();
        }
    }
}
