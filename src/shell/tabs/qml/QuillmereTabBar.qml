pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.ComposerRequest
import Quillmere.Design
import Quillmere.Shell

// The app's own floating tab bar: six tab buttons with the create button in the middle. The
// selection lives with the host; a tap asks for a change through selectionRequested().
Item {
    id: root

    // The selected tab (an AppTab value).
    required property int selection
    // A ride is being monitored: the ride tab's button carries a dot.
    property bool rideActive: false

    // A tab button or the create button asks for `tab` to be selected.
    signal selectionRequested(int tab)
    // The button of the selected tab was tapped again (the create button never counts as that).
    signal reselected(int tab)

    readonly property var items: AppTabs.items()
    // The create button comes before the item at this index.
    readonly property int middle: Math.floor(root.items.length / 2)
    // The spring of the bar's changes (response 0.42 s, damping 0.86), as one easing.
    readonly property int springMs: 420

    implicitWidth: 390
    implicitHeight: bar.height + 8 + 4

    // The shadow around the glass: black at 0.35 with a 14-point blur, 6 down. It is cut away where
    // the bar lies, so the translucent glass shows what is behind it and not its own shadow. Made
    // once for each size as the bar is painted: a canvas painted on a thread of its own made frames
    // wait for that thread whenever a busy machine stopped it, and the app's end wait for its end.
    RoundedShadow {
        readonly property real reach: 24

        x: bar.x - reach
        y: bar.y - reach
        width: bar.width + 2 * reach
        height: bar.height + 2 * reach
        margin: reach
        radius: bar.radius
        blur: 14
        offsetY: 6
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    // One size for every label: 10 points, smaller only as far as the longest title needs to fit
    // its slot. Whole pixels: a font's pixel size takes no fraction and rounds 9.5 up to 10.
    readonly property real slotWidth: (bar.width - 12) / (root.items.length + 1)
    readonly property real labelPixelSize: {
        let widest = 0;
        for (let i = 0; i < labelMeasures.count; ++i) {
            const measure = labelMeasures.itemAt(i);
            if (measure)
                widest = Math.max(widest, measure.implicitWidth);
        }
        const room = root.slotWidth - 4;
        return widest <= room || widest === 0 ? 10 : Math.max(8, Math.floor(10 * room / widest));
    }

    Item {
        visible: false

        Repeater {
            id: labelMeasures

            model: root.items

            Text {
                required property var modelData

                text: modelData.title
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }

    QMGlassModifier {
        id: bar

        x: 16
        y: 8
        width: root.width - 32
        height: 64
        radius: 30

        Row {
            x: 6
            width: bar.width - 12
            height: bar.height

            // Feed, Garage, Reparatur, the create button, the ride tab, Feedback, Profil: seven equal slots.
            readonly property real slotWidth: root.slotWidth

            Repeater {
                model: root.items.slice(0, root.middle)

                TabButton {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.slotWidth
                }
            }

            CreateButton {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.slotWidth
            }

            Repeater {
                model: root.items.slice(root.middle)

                TabButton {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.slotWidth
                }
            }
        }
    }

    component CreateButton: Item {
        objectName: "createButton"
        height: 52

        Accessible.role: Accessible.Button
        Accessible.name: Texts.featureText("Beitrag erstellen", "Create post")

        QMPressStyle {
            id: createPress

            scale: 0.9
            pressed: createTap.pressed
        }

        Rectangle {
            anchors.centerIn: parent
            width: 46
            height: 32
            radius: 11
            antialiasing: true
            gradient: BrandGradient {}
            scale: createPress.labelScale

            Behavior on scale {
                NumberAnimation { duration: 280; easing.type: Easing.OutBack }
            }

            QMSymbol {
                anchors.centerIn: parent
                name: "plus"
                size: 18
                weight: Font.Bold
                color: AppColor.onBrand
            }
        }

        MouseArea {
            id: createTap

            anchors.fill: parent
            onClicked: {
                CreateRequest.pending = true;
                root.selectionRequested(AppTab.Feed);
            }
        }
    }

    component TabButton: Item {
        id: button

        // One entry of AppTabs.items(): {tab, title, icon}.
        required property var modelData

        readonly property int tab: button.modelData.tab
        readonly property string title: button.modelData.title
        readonly property string icon: button.modelData.icon
        readonly property bool selected: root.selection === button.tab
        readonly property bool showDot: button.tab === AppTab.Safety && root.rideActive

        readonly property color tint: button.selected ? AppColor.paletteAccent : AppColor.barLabel

        objectName: "tabButton" + button.tab
        height: 52

        Accessible.role: Accessible.Button
        Accessible.name: button.title
        Accessible.selected: button.selected

        QMPressStyle {
            id: press

            scale: 0.92
            pressed: tap.pressed
        }

        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 2
            scale: press.labelScale

            Behavior on scale {
                NumberAnimation { duration: 280; easing.type: Easing.OutBack }
            }

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 28

                Rectangle {
                    objectName: "selectionCapsule"
                    anchors.fill: parent
                    radius: height / 2
                    antialiasing: true
                    color: AppColor.brandGradientStart
                    opacity: button.selected ? (AppColor.dark ? 0.18 : 0.14) : 0
                    transform: Scale {
                        origin.x: 26
                        origin.y: 14
                        xScale: button.selected ? 1 : 0.6

                        Behavior on xScale {
                            NumberAnimation { duration: root.springMs; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
                        }
                    }

                    Behavior on opacity {
                        NumberAnimation { duration: root.springMs; easing.type: Easing.OutCubic }
                    }
                }

                QMSymbol {
                    anchors.centerIn: parent
                    // A selected tab shows the filled symbol where one is drawn.
                    name: button.selected && SymbolPaths.drawings[button.icon + ".fill"] ? button.icon + ".fill" : button.icon
                    size: 20
                    weight: Font.Medium
                    color: button.tint
                    cutColor: AppColor.card
                    scale: button.selected ? 1.08 : 1

                    Behavior on scale {
                        NumberAnimation { duration: root.springMs; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
                    }
                }

                Rectangle {
                    objectName: "rideDot"
                    visible: button.showDot
                    x: parent.width / 2 + 14 - width / 2
                    y: parent.height / 2 - 9 - height / 2
                    width: 9
                    height: 9
                    radius: 4.5
                    antialiasing: true
                    color: AppColor.brandGradientStart
                    border.width: 1.5
                    border.color: AppColor.dark ? AppColor.card : "white"
                }
            }

            Text {
                objectName: "tabLabel" + button.tab
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: button.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: root.labelPixelSize
                // In a narrow window even the smallest common size can leave the bolder selected
                // title too wide: that label alone shrinks further rather than lose its end.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                font.weight: button.selected ? Font.DemiBold : Font.Medium
                color: button.tint
            }
        }

        MouseArea {
            id: tap

            anchors.fill: parent
            onClicked: {
                if (button.selected)
                    root.reselected(button.tab);
                root.selectionRequested(button.tab);
            }
        }
    }
}
