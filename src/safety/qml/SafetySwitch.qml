pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A labelled switch whose value belongs to someone else: it shows `checked` and asks for the
// other value with `toggled`; the owner decides whether `checked` follows.
Item {
    id: root

    required property string title
    // The value shown.
    property bool checked: false

    signal toggled(bool value)

    implicitWidth: 320
    implicitHeight: Math.max(label.implicitHeight, track.height)
    opacity: root.enabled ? 1 : 0.45

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onToggleAction: if (root.enabled) root.toggled(!root.checked)
    Accessible.onPressAction: if (root.enabled) root.toggled(!root.checked)

    Text {
        id: label

        anchors.verticalCenter: parent.verticalCenter
        width: root.width - track.width - QMSpacing.m
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.title
        font.pixelSize: QMFont.body
        color: AppColor.textPrimary
    }

    QMSwitchTrack {
        id: track

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
    }

    // It turns where it stands: the second tap of a double tap, and the frightened taps that took
    // the SOS countdown or an alert away, do not turn it back (fall detection off mid-ride).
    TapHandler {
        enabled: root.enabled
        onTapped: {
            if (TapShield.continuesBurst())
                return;
            TapShield.holdNextTap();
            root.toggled(!root.checked);
        }
    }
}
