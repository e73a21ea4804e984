pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The full-width main action: the title (a string-table key) on the palette's brand gradient, 52
// high, shrinking slightly while pressed. While `isLoading` it shows only an activity indicator;
// it takes no tap while disabled or loading. Disabled by `isEnabled` or by the item's own `enabled`
// (its own or a container's), it shows the disabled look either way.
//
//     QuillmerePrimaryButton { width: parent.width; title: "Anmelden"; isLoading: vm.busy; onAction: vm.signIn() }
Item {
    id: root

    // The label's string-table key (the German text); a key without an entry shows as written.
    required property string title
    // A request started by this button is running.
    property bool isLoading: false
    // The action may be started.
    property bool isEnabled: true
    // A tap turns the button into its opposite where it stands ("Sperren" into "Entsperren") or
    // brings something else under the finger: the next tap within a double tap's interval reaches
    // nothing, so a double tap does not undo what the first did.
    property bool turnsInPlace: false
    // The action is done at once and cannot be taken back (a sign-out, a deletion): like a button
    // that turns in place, it ignores the taps of the burst that took an urgent layer away.
    property bool irrevocable: false

    // A tap while enabled and not loading.
    signal action()

    readonly property bool shownEnabled: root.isEnabled && root.enabled
    readonly property bool takesTaps: root.shownEnabled && !root.isLoading

    implicitWidth: 320
    implicitHeight: 52

    Accessible.role: Accessible.Button
    Accessible.name: titleText.text
    Accessible.onPressAction: if (root.takesTaps) root.action()

    QMPressStyle {
        id: press

        scale: 0.97
        pressed: tap.pressed && root.takesTaps
    }

    Item {
        id: label

        objectName: "label"
        anchors.fill: parent
        scale: press.labelScale

        Rectangle {
            anchors.fill: parent
            radius: QMRadius.l
            antialiasing: true
            color: AppColor.surfaceMuted
            visible: !root.shownEnabled
        }

        Rectangle {
            anchors.fill: parent
            radius: QMRadius.l
            antialiasing: true
            gradient: BrandGradient {}
            visible: root.shownEnabled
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
            color: root.shownEnabled ? AppColor.onBrand : AppColor.textSecondary
            visible: !root.isLoading
        }

        QMActivityIndicator {
            objectName: "activity"
            anchors.centerIn: parent
            color: AppColor.onBrand
            visible: root.isLoading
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
