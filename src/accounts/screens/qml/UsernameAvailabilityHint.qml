pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

// The short line under a username field that says what the live check found. Nothing while the
// field is empty. It keeps the room of two lines whatever it says, so that the fields below never
// move while the rider types (a tap meant for the next field would land in this one).
Text {
    id: root

    // The check's state (a UsernameAvailability); named so because every item already has a
    // `state` of its own.
    required property int availability

    width: parent ? parent.width : implicitWidth
    height: Math.max(implicitHeight, 2 * lines.lineSpacing)
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: QMFont.footnote

    FontMetrics {
        id: lines

        font: root.font
    }

    text: {
        switch (root.availability) {
        case UsernameAvailability.Checking:
            return Texts.localizedString("Nutzername wird geprüft …");
        case UsernameAvailability.Available:
            return Texts.localizedString("Nutzername ist verfügbar.");
        case UsernameAvailability.Taken:
            return Texts.localizedString("Dieser Nutzername ist bereits vergeben. Bitte wähle einen anderen.");
        case UsernameAvailability.Invalid:
            return Texts.localizedString("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.");
        case UsernameAvailability.Unavailable:
            return Texts.localizedString("Nutzername konnte nicht geprüft werden. Bitte versuche es erneut.");
        default:
            return "";
        }
    }
    color: {
        switch (root.availability) {
        case UsernameAvailability.Checking:
            return AppColor.textSecondary;
        case UsernameAvailability.Available:
            return AppColor.accent;
        default:
            return AppColor.errorText;
        }
    }
}
