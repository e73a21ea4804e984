pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Repair

// One entry of the knowledge base as a card that opens and closes: closed the code, vehicle, title,
// difficulty, origin and the report control; open also the picture, the meaning, the numbered steps,
// the caution and the source with its check date. Entry texts are shown as plain text.
Rectangle {
    id: root

    // The entry as RepairEntry::toVariantMap gives it.
    required property var entry
    // The card is open; its first value comes from whoever builds the card.
    property bool expanded: false

    implicitHeight: body.implicitHeight + 28
    radius: QMRadius.l
    color: AppColor.card

    Column {
        id: body

        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Item {
            objectName: "cardHeader"
            width: parent.width
            implicitHeight: Math.max(heading.implicitHeight, chevron.height)

            Accessible.role: Accessible.Button
            Accessible.name: title.text
            Accessible.onPressAction: root.expanded = !root.expanded

            Column {
                id: heading

                width: parent.width - chevron.width - 10 - 6
                spacing: 4

                Text {
                    width: parent.width
                    text: root.entry.errorCode + " · " + root.entry.categoryLabel + " " + root.entry.brand + " " + root.entry.model
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: QMFont.caption
                    font.weight: Font.DemiBold
                    color: AppColor.accent
                }

                Text {
                    id: title

                    width: parent.width
                    text: root.entry.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }
            }

            QMSymbol {
                id: chevron

                objectName: "chevron"
                anchors.right: parent.right
                name: root.expanded ? "chevron.up" : "chevron.down"
                size: QMFont.body
                color: AppColor.textSecondary
            }

            TapHandler {
                onTapped: root.expanded = !root.expanded
            }
        }

        Row {
            spacing: QMSpacing.s

            QuillmereChip {
                title: root.entry.difficultyLabel
                hasAction: false
            }

            QuillmereChip {
                objectName: "originChip"
                title: root.entry.communityVerified ? Texts.localizedString("Community-geprüft") : Texts.localizedString("KI-generiert")
                isSelected: root.entry.communityVerified
                isOnDark: root.entry.communityVerified
                hasAction: false
            }
        }

        RepairFeedbackControl {
            width: parent.width
            entryId: root.entry.id
            errorCode: root.entry.errorCode
        }

        Column {
            id: details

            objectName: "cardDetails"
            width: parent.width
            spacing: 10
            visible: root.expanded

            Item {
                width: parent.width
                height: 160
                visible: root.entry.imageAddress !== ""
                clip: true

                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: AppColor.surface
                }

                CachedAsyncImage {
                    id: picture

                    anchors.fill: parent
                    url: root.expanded ? root.entry.imageAddress : ""
                    fillMode: CachedAsyncImage.PreserveAspectCrop
                    // Drawn only when the rounded copy below cannot be.
                    visible: picture.phase === CachedAsyncImage.Success && !rounded.available
                }

                RoundedCachedPicture {
                    id: rounded

                    anchors.fill: parent
                    url: picture.url
                    loaded: picture.phase === CachedAsyncImage.Success
                    radius: 14
                }
            }

            Text {
                width: parent.width
                visible: root.entry.description !== ""
                text: Texts.featureText("Bedeutung und mögliche Ursachen", "Meaning and possible causes")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                visible: root.entry.description !== ""
                text: root.entry.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                visible: root.entry.solutionSteps.length > 0
                text: Texts.featureText("Nächste Schritte", "Next steps")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                objectName: "caution"
                width: parent.width
                text: Texts.featureText("KI kann Fehler machen. Fahrzeug und Modell mit der Quelle abgleichen. Bei Bremsen, Akku oder Hochspannung eine Fachwerkstatt hinzuziehen.",
                                        "AI can make mistakes. Check the vehicle and model against the source. For brakes, batteries or high voltage, consult a qualified workshop.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Repeater {
                model: root.entry.solutionSteps

                Row {
                    id: step

                    required property int index
                    required property string modelData

                    // A step leaves its column before it goes when the list is searched anew.
                    width: details.width
                    spacing: 10

                    Rectangle {
                        width: 22
                        height: 22
                        radius: 11
                        gradient: BrandGradient {}

                        Text {
                            anchors.centerIn: parent
                            text: step.index + 1
                            font.pixelSize: QMFont.caption
                            font.weight: Font.Bold
                            color: AppColor.onAccent
                        }
                    }

                    Text {
                        width: parent.width - 32
                        text: step.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.subheadline
                        color: AppColor.textPrimary
                    }
                }
            }

            Text {
                objectName: "checkedLine"
                width: parent.width
                visible: root.entry.sourceAddress !== ""
                text: root.entry.checkedText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                id: sourceLink

                objectName: "sourceLink"
                visible: root.entry.sourceAddress !== ""
                text: Texts.localizedString("Quelle öffnen")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                color: AppColor.accent

                Accessible.role: Accessible.Link
                Accessible.name: sourceLink.text
                Accessible.onPressAction: RepairLinks.openSource(root.entry.sourceAddress)

                TapHandler {
                    onTapped: RepairLinks.openSource(root.entry.sourceAddress)
                }
            }
        }
    }
}
