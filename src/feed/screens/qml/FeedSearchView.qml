import QtQuick
import Quillmere.Design
import Quillmere.FeedScreens

// The feed's search sheet: a title with "Schließen", the search field, and the riders, short
// videos and posts the server found. A rider's row hands the rider to the feed screen; a video's or
// a post's row reads it and hands it over; both close the sheet. The sheet's state is `model`.
//
// (Without "pragma ComponentBehavior: Bound": the rows reach this file's ids, which Qt 6.4 refuses
// for bound components.)
Item {
    id: root

    required property FeedSearchModel model

    // The field takes the keyboard as the sheet opens, once the sheet is in its window.
    Component.onCompleted: Qt.callLater(field.takeFocus)

    QMGlassSheet {
        anchors.fill: parent
    }

    // The drag indicator; pulling it (or the header) down closes the sheet.
    Rectangle {
        objectName: "dragIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: QMSpacing.xs
        width: 36
        height: 5
        radius: 2.5
        color: AppColor.separator
    }

    Item {
        width: root.width
        height: top.y + title.parent.height

        DragHandler {
            objectName: "dismissDrag"
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: if (!active && translation.y > 80) root.model.closeRequested()
        }
    }

    Column {
        id: top

        x: QMSpacing.l
        y: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        spacing: QMSpacing.m

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, close.implicitHeight)

            Text {
                id: title

                anchors.centerIn: parent
                text: Texts.featureText("Suche", "Search")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                id: close

                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Schließen", "Close")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                color: AppColor.paletteAccent

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.model.closeRequested()

                TapHandler {
                    onTapped: root.model.closeRequested()
                }
            }
        }

        QMSearchField {
            id: field

            objectName: "searchField"
            width: parent.width
            placeholder: Texts.featureText("Titel, Text, Hashtag oder Nutzername", "Title, text, hashtag or username")
            text: root.model.query
            onTextChanged: root.model.query = field.text
        }

        QMActivityIndicator {
            objectName: "busy"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.model.busy
            color: AppColor.paletteAccent
        }
    }

    ListView {
        id: list

        objectName: "results"
        x: QMSpacing.l
        y: top.y + top.height + QMSpacing.m
        width: root.width - 2 * QMSpacing.l
        height: root.height - y
        clip: true
        model: root.model.results
        interactive: contentHeight > height

        delegate: Item {
            id: hit

            required property int index
            required property string title
            required property string username
            required property string kindLabel
            required property string symbol

            objectName: "resultRow"
            width: list.width
            height: line.implicitHeight + 2 * QMSpacing.s + 0.5
            enabled: !root.model.busy

            Accessible.role: Accessible.Button
            Accessible.name: hit.title
            Accessible.onPressAction: root.model.openRow(hit.index)

            Row {
                id: line

                y: QMSpacing.s
                width: parent.width
                spacing: QMSpacing.m

                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)

                    QMSymbol {
                        anchors.centerIn: parent
                        name: hit.symbol
                        size: 15
                        weight: Font.DemiBold
                        color: AppColor.paletteAccent
                    }
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: line.width - 36 - line.spacing
                    spacing: 2

                    Text {
                        width: parent.width
                        text: hit.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        text: "@" + hit.username + " · " + hit.kindLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }
            }

            Rectangle {
                x: 48
                anchors.bottom: parent.bottom
                width: parent.width - x
                height: 0.5
                color: AppColor.separator
            }

            TapHandler {
                onTapped: root.model.openRow(hit.index)
            }
        }

        // The line's height comes from the item around it: a text whose own height follows its
        // implicit height is laid out again by each change of either, a binding loop.
        footer: Item {
            width: list.width
            visible: root.model.showsNoResults
            height: visible ? noResults.implicitHeight + QMSpacing.l : 0

            Text {
                id: noResults

                objectName: "noResults"
                width: parent.width
                topPadding: QMSpacing.l
                horizontalAlignment: Text.AlignHCenter
                text: Texts.featureText("Keine Treffer.", "No results.")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }
        }
    }

    ToastModifier {
        anchors.fill: parent
        target: root.model
        property: "message"
        isError: true
    }
}
