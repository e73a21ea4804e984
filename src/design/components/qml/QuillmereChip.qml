pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A capsule for one choice or filter: on the brand gradient while selected, otherwise on the muted
// surface (or translucent black with `isOnDark`). The chip never truncates its title, has no pressed
// or disabled look, and never changes its own selection: the caller does that in `onAction`.
//
//     QuillmereChip { title: Texts.featureText("Alle", "All"); isSelected: vm.all; onAction: vm.all = true }
Item {
    id: root

    // Shown exactly as given (already in the rider's language).
    required property string title
    // The chip is the chosen one.
    property bool isSelected: false
    // The chip lies on a dark background (video, photo) rather than on the screen background.
    property bool isOnDark: false
    // Whether a tap runs `action`; false makes the chip display-only.
    property bool hasAction: true

    // A tap anywhere on the capsule, while `hasAction`.
    signal action()

    implicitWidth: titleText.implicitWidth + 2 * QMSpacing.m
    implicitHeight: titleText.implicitHeight + 2 * 7

    Accessible.role: root.hasAction ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.title
    Accessible.checkable: root.hasAction
    Accessible.checked: root.isSelected
    Accessible.onPressAction: if (root.hasAction) root.action()

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: root.isOnDark ? Qt.rgba(0, 0, 0, 0.45) : AppColor.surfaceMuted
        visible: !root.isSelected
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        gradient: BrandGradient {}
        visible: root.isSelected
    }

    Text {
        id: titleText

        objectName: "title"
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: QMFont.footnote
        font.weight: Font.DemiBold
        // On a dark background the primary text colour of the light appearance would vanish.
        color: root.isSelected ? AppColor.onBrand : root.isOnDark ? AppColor.onMedia : AppColor.textPrimary
    }

    // Taps only within the capsule's round ends.
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = root.height / 2;
            const cx = Math.min(Math.max(point.x, r), root.width - r);
            const dx = point.x - cx;
            const dy = point.y - r;
            return dx * dx + dy * dy <= r * r;
        }
    }

    TapHandler {
        enabled: root.hasAction
        onTapped: root.action()
    }
}
