pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// One linked post or short video on a screen of its own, loaded afresh when the screen appears:
// the item through the feed's own views (its post list or short-video pager, with the comment
// sheet and author profiles), the notice that it no longer exists, or a spinner while loading (and
// while nobody is signed in). In an app without the feed's views the item's place stays empty.
//
//     ContentDestinationView { kind: "post"; itemId: item.id; authorUid: item.authorUid }
Rectangle {
    id: root

    // "video" for a short video; anything else is a post.
    property alias kind: destination.kind
    property alias itemId: destination.itemId
    // The account of the item's author, whose items are read when the feed does not hold it.
    property alias authorUid: destination.authorUid
    readonly property ContentDestination destination: ContentDestination {
        id: destination
    }

    color: destination.isVideo ? "black" : AppColor.background

    Component.onCompleted: {
        destination.active = true;
        destination.start();
    }
    Component.onDestruction: destination.active = false

    Text {
        id: title

        objectName: "title"
        anchors.horizontalCenter: parent.horizontalCenter
        y: QMSpacing.l
        text: destination.title
        textFormat: Text.PlainText
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: destination.isVideo ? AppColor.onMedia : AppColor.textPrimary
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: title.y + title.height + QMSpacing.l

        Loader {
            id: itemView

            objectName: "itemView"
            anchors.fill: parent
            active: destination.showsItem
            // The view goes in with this screen's state; it loads whenever there is an item to show.
            Component.onCompleted: {
                if (destination.itemView.toString() !== "")
                    ScreenTypes.whenLoaded(itemView, destination.itemView, () => itemView.setSource(destination.itemView, { destination: destination }));
            }
        }

        Text {
            objectName: "goneNotice"
            visible: destination.ready && !destination.showsItem
            anchors.centerIn: parent
            width: parent.width - 2 * QMSpacing.l
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Dieser Inhalt ist nicht mehr verfügbar.", "This content is no longer available.")
            font.pixelSize: QMFont.body
            // A video's screen is black in either appearance, so its notice takes the dark colours.
            color: destination.isVideo ? DarkAppColor.textSecondary : AppColor.textSecondary
        }

        QMActivityIndicator {
            objectName: "spinner"
            visible: !destination.ready
            anchors.centerIn: parent
            color: destination.isVideo ? DarkAppColor.accent : AppColor.accent
        }
    }

    ToastModifier {
        anchors.fill: parent
        target: destination.feed
        property: "toast"
    }

    ToastModifier {
        anchors.fill: parent
        target: destination.feed
        property: "errorToast"
        isError: true
    }
}
