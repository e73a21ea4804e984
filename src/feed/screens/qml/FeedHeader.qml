import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.FeedScreens

// The top of the feed screen: the three tab buttons with search and the messages entry, the
// vehicle-category menu with the activity bell, and the story strip while a rider is signed in.
// Over the video pager it is drawn in white and its filter row fades while a video plays; it keeps
// the taps that land on it from the short beneath.
//
// (Without "pragma ComponentBehavior: Bound": the menus' delegates reach this file's ids, which
// Qt 6.4 refuses for bound components.)
Item {
    id: root

    required property FeedScreenState screen
    readonly property bool onVideo: root.screen.tab === FeedTab.Shorts
    // The colour of texts and symbols.
    readonly property color baseColor: root.onVideo ? AppColor.onMedia : AppColor.textPrimary
    // An unselected tab: the base colour faded. On the posts tab it lies on the backdrop's brand
    // glow, where the primary text colour at 0.55 reads at under 4:1 and at 0.7 at 5.7:1 and more.
    readonly property color dimmedColor: Qt.rgba(root.baseColor.r, root.baseColor.g, root.baseColor.b, root.onVideo ? 0.55 : 0.7)

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 4 + 6

    // The header lies over the short on screen: a tap on it belongs to the header, never also to
    // the short beneath, which would pause a moment later, after the tap had changed the screen.
    QMPressBarrier {
        anchors.fill: parent
    }

    Column {
        id: column

        x: 16
        y: 4
        width: root.width - 2 * 16
        spacing: 10

        Row {
            id: tabRow

            objectName: "tabRow"
            width: parent.width
            height: 40
            spacing: 10

            HeaderTab {
                objectName: "forYouTab"
                label: Texts.featureText("Für dich", "For you")
                selected: root.onVideo && !root.screen.feed.followingOnly
                onChosen: root.screen.selectForYou()
            }

            HeaderTab {
                objectName: "followingTab"
                label: Texts.featureText("Gefolgt", "Following")
                selected: root.onVideo && root.screen.feed.followingOnly
                onChosen: root.screen.selectFollowing()
            }

            HeaderTab {
                objectName: "postsTab"
                label: Texts.featureText("Beiträge", "Posts")
                selected: root.screen.tab === FeedTab.Feed
                onChosen: root.screen.selectPosts()
            }

            Item {
                width: Math.max(0, tabRow.width - x - search.width - chatEntry.width - 2 * tabRow.spacing)
                height: 1
            }

            Item {
                id: search

                objectName: "searchButton"
                width: 34
                height: 40

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Suchen", "Search")
                Accessible.onPressAction: root.screen.openSearch()

                QMSymbol {
                    anchors.centerIn: parent
                    name: "magnifyingglass"
                    size: QMFont.title3
                    color: root.baseColor
                }

                TapHandler {
                    onTapped: root.screen.openSearch()
                }
            }

            FeedSlot {
                id: chatEntry

                anchors.verticalCenter: parent.verticalCenter
                view: "chatEntry"
                width: filled ? implicitWidth : 0
                arguments: ({ onVideo: root.onVideo })
            }
        }

        Row {
            id: filterRow

            objectName: "filterRow"
            width: parent.width
            opacity: root.onVideo && root.screen.feed.feedChromeQuiet ? 0.5 : 1

            Behavior on opacity {
                NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
            }

            Rectangle {
                id: categoryButton

                objectName: "categoryMenuButton"
                width: categoryLabel.implicitWidth + 2 * 12
                height: categoryLabel.implicitHeight + 2 * 8
                radius: height / 2
                color: Qt.rgba(root.baseColor.r, root.baseColor.g, root.baseColor.b, 0.1)

                Accessible.role: Accessible.ButtonMenu
                Accessible.name: categoryText.text
                Accessible.onPressAction: categoryMenu.open()

                Row {
                    id: categoryLabel

                    anchors.centerIn: parent
                    spacing: 5

                    Text {
                        id: categoryText

                        objectName: "categoryLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.screen.categoryLabel
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        font.weight: Font.DemiBold
                        color: root.baseColor
                    }

                    QMSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 9
                        weight: Font.Bold
                        color: root.baseColor
                    }
                }

                TapHandler {
                    onTapped: categoryMenu.open()
                }

                QMMenu {
                    id: categoryMenu

                    y: categoryButton.height

                    MenuItem {
                        objectName: "categoryAll"
                        text: Texts.localizedString("common_all")
                        onTriggered: root.screen.selectCategory("")
                    }

                    Instantiator {
                        model: VehicleCategories.allCases
                        onObjectAdded: (index, object) => categoryMenu.insertItem(index + 1, object)
                        onObjectRemoved: (index, object) => categoryMenu.removeItem(object)

                        delegate: MenuItem {
                            required property string modelData

                            text: VehicleCategories.label(modelData)
                            onTriggered: root.screen.selectCategory(modelData)
                        }
                    }
                }
            }

            Item {
                width: Math.max(0, filterRow.width - categoryButton.width - (bell.visible ? bell.width : 0))
                height: 1
            }

            Row {
                id: bell

                objectName: "activityBell"
                visible: root.screen.activityCount > 0
                padding: 8
                spacing: 4

                Accessible.role: Accessible.ButtonMenu
                Accessible.name: root.screen.feed.activityLabel
                Accessible.onPressAction: bellMenu.open()

                Text {
                    objectName: "activityCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(root.screen.activityCount)
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption
                    font.weight: Font.DemiBold
                    color: root.baseColor
                }

                QMSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "bell.badge"
                    size: QMFont.caption
                    weight: Font.DemiBold
                    color: root.baseColor
                }

                TapHandler {
                    onTapped: bellMenu.open()
                }

                QMMenu {
                    id: bellMenu

                    y: bell.height
                    // As wide as the summary needs, so that it reads whole ("1 neuer Like · 2 neue
                    // Kommentare · 1 neuer Follower"), but within the screen, where a longer one wraps.
                    width: Math.min(root.width - 2 * QMSpacing.l,
                                    Math.max(bellMenu.implicitWidth,
                                             summary.implicitWidth + bellMenu.leftPadding + bellMenu.rightPadding))

                    MenuItem {
                        id: summary

                        objectName: "activitySummary"
                        text: root.screen.feed.activityLabel
                        enabled: false
                        // Neither checkable nor a submenu.
                        indicator: null
                        arrow: null

                        contentItem: Text {
                            objectName: "activitySummaryText"
                            text: summary.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: summary.font
                            color: summary.palette.windowText
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    MenuItem {
                        objectName: "markSeen"
                        text: Texts.featureText("Als gelesen markieren", "Mark as read")
                        indicator: null
                        arrow: null
                        onTriggered: root.screen.markActivitySeen()
                    }
                }
            }
        }

        FeedSlot {
            objectName: "storyRail"
            width: parent.width
            view: "storyRail"
            visible: filled && root.screen.signedIn
            arguments: ({ uid: root.screen.uid, screen: root.screen })
        }
    }

    // One of the three tab buttons: full colour while selected, dimmed otherwise.
    component HeaderTab: Text {
        id: tabButton

        property string label
        property bool selected: false

        signal chosen()

        anchors.verticalCenter: parent.verticalCenter
        text: tabButton.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: QMFont.headline * 0.75
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: tabButton.selected ? root.baseColor : root.dimmedColor

        Accessible.role: Accessible.PageTab
        Accessible.name: tabButton.label
        Accessible.onPressAction: tabButton.chosen()

        TapHandler {
            onTapped: tabButton.chosen()
        }
    }
}
