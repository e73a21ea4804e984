import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.FeedScreens

// The menu behind a feed item's ellipsis: the feed preferences, deletion, moderation, reporting and
// blocking, as far as the rider may (ItemMenuEntries.h). Deleting, blocking and moderating ask in a
// sheet first; reporting and the preferences act at once. The menu only calls its owner back.
//
// (Without "pragma ComponentBehavior: Bound": the menu's delegates reach this file's ids, which
// Qt 6.4 refuses for bound components.)
//
//     ItemMenu { isOwn: ...; canDelete: ...; authorName: ...; onReport: ... }
Item {
    id: root

    property bool isOwn: false
    property bool canDelete: false
    // Offers hiding and releasing (never on the rider's own items).
    property bool canModerate: false
    property bool isModeratorHidden: false
    // The owner offers the preference entries.
    property bool hasMore: true
    property bool hasLess: true
    // The author's username, for the block sheet.
    property string authorName
    // The label's symbol colour.
    property color symbolColor: AppColor.textSecondary
    // Opens the menu as soon as it is built (the screen pictures).
    property bool initiallyOpen: false
    // The menu opens above the button, its right edge on the button's (for a button near the bottom).
    property bool opensAbove: false
    // The entries on offer, in order (see ItemMenuEntries.entries).
    readonly property var entries: ItemMenuEntries.entries(root.isOwn, root.canDelete, root.canModerate,
                                                          root.isModeratorHidden, root.hasMore, root.hasLess)

    signal deleteRequested()
    signal moderateRequested()
    signal blockRequested()
    signal reportRequested()
    signal moreRequested()
    signal lessRequested()

    // The sheet of `name` ("delete", "block", "moderate") comes up.
    function ask(name) {
        confirmation.entry = name;
        confirmation.sheet = ItemMenuEntries.confirmation(name, root.authorName, root.isModeratorHidden);
        confirmation.open();
    }

    function choose(entry) {
        if (entry.confirms) {
            root.ask(entry.name);
            return;
        }
        if (entry.name === "report")
            root.reportRequested();
        else if (entry.name === "more")
            root.moreRequested();
        else if (entry.name === "less")
            root.lessRequested();
    }

    Component.onCompleted: if (root.initiallyOpen) Qt.callLater(menu.open)

    implicitWidth: 32
    implicitHeight: 32

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: Texts.featureText("Mehr Optionen", "More options")
    Accessible.onPressAction: menu.open()

    QMSymbol {
        anchors.centerIn: parent
        name: "ellipsis"
        size: 17
        weight: Font.DemiBold
        color: root.symbolColor
    }

    TapHandler {
        onTapped: menu.open()
    }

    QMMenu {
        id: menu

        objectName: "itemMenu"
        x: root.opensAbove ? root.width - menu.width : 0
        // From the implicit height: Qt 6.4 places a popup bound to its own `height` before that is known.
        y: root.opensAbove ? -menu.implicitHeight : root.height

        Instantiator {
            model: root.entries
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            delegate: MenuItem {
                required property var modelData

                objectName: "entry_" + modelData.name
                text: modelData.text
                // No check marks or submenus here: their pictures would only load unseen.
                arrow: null
                indicator: null
                background: Rectangle {
                    color: parent.highlighted ? AppColor.surface : "transparent"
                    radius: QMRadius.m
                }
                onTriggered: root.choose(modelData)

                contentItem: Row {
                    spacing: QMSpacing.s

                    QMSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.symbol
                        size: QMFont.body
                        color: modelData.destructive ? AppColor.error : AppColor.textPrimary
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.body
                        color: modelData.destructive ? AppColor.errorText : AppColor.textPrimary
                    }
                }
            }
        }
    }

    ConfirmationSheet {
        id: confirmation

        // The entry the sheet asks about.
        property string entry

        onConfirmed: {
            if (confirmation.entry === "delete")
                root.deleteRequested();
            else if (confirmation.entry === "block")
                root.blockRequested();
            else if (confirmation.entry === "moderate")
                root.moderateRequested();
        }
    }
}
