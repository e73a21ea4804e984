pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The small follow capsule beside an author's name: "Folgen" on the brand gradient, or "Folge ich"
// on the surface colour. It holds no state: a tap emits `action`, and the owner hands in the new
// `following` once its toggle has run. It never blocks repeated taps and is never truncated.
//
//     FollowPill { following: row.followingAuthor; onAction: screen.toggleFollow(row.authorUid) }
Item {
    id: root

    // The signed-in rider follows the author.
    required property bool following

    signal action()

    implicitWidth: label.implicitWidth + 2 * 10
    implicitHeight: label.implicitHeight + 2 * 5

    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: root.action()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: AppColor.surface
        visible: root.following
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        gradient: BrandGradient {}
        visible: !root.following
    }

    Text {
        id: label

        objectName: "label"
        anchors.centerIn: parent
        text: Texts.localizedString(root.following ? "Folge ich" : "Folgen")
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: QMFont.caption
        font.weight: Font.Bold
        color: root.following ? AppColor.textPrimary : AppColor.onBrand
    }

    TapHandler {
        onTapped: root.action()
    }
}
