pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The live detection check of a ride: whether fall detection watches it and what the detector
// sees now (the ride by GPS, the all-clear with the peak, or the step-by-step check of a possible
// fall), or why fall detection is off. A pure view of the ride monitor's published check.
Column {
    id: root

    // The ride monitor's check (RideSafetyMonitor.rideCheck).
    required property var check

    readonly property bool fallActive: root.check.fallActive === true
    readonly property bool checking: RideCheckTexts.checking(root.check)
    readonly property var diagnostics: root.check.diagnostics || ({})

    spacing: 6

    Text {
        visible: root.fallActive
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Sturzerkennung aktiv – Live-Prüfung", "Fall detection active – live check")
        font.pixelSize: QMFont.footnote
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }

    SafetyCheckLine {
        visible: root.fallActive
        width: parent.width
        text: RideCheckTexts.rideLine(root.check).text
        met: RideCheckTexts.rideLine(root.check).met
    }

    Text {
        visible: root.fallActive && !root.checking
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: RideCheckTexts.allClearText(root.check)
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Text {
        visible: root.fallActive && root.checking
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Möglicher Sturz wird geprüft …", "Checking a possible fall …")
        font.pixelSize: QMFont.caption
        font.weight: Font.DemiBold
        color: AppColor.warningText
    }

    Repeater {
        model: root.fallActive && root.checking ? RideCheckTexts.checkLines(root.check) : []

        SafetyCheckLine {
            required property var modelData

            width: root.width
            text: modelData.text
            met: modelData.met
        }
    }

    Text {
        visible: root.fallActive && root.diagnostics.alreadyReported === true
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Letzter Sturz wurde erkannt und gemeldet.", "Last fall was detected and reported.")
        font.pixelSize: QMFont.caption
        color: AppColor.accent
    }

    Row {
        visible: !root.fallActive
        width: parent.width
        spacing: QMSpacing.s

        QMSymbol {
            name: "exclamationmark.triangle.fill"
            size: QMFont.footnote
            color: AppColor.warning
        }

        Text {
            width: parent.width - QMFont.footnote - QMSpacing.s
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: RideCheckTexts.reasonText(root.check)
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }
    }
}
