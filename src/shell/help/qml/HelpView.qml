pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Shell

// The help page: what each area of the app does, the legal documents, and the way to the weekly
// suggestion. The profile menu pushes it under the profile's own title bar (with `showsTitle` off)
// and handles `suggestionRequested` by pushing a new suggestion screen. Keeps no state.
Item {
    id: root

    // The legal endpoint without a trailing slash; the documents are opened below it.
    property string legalRoot: HelpPage.defaultLegalRoot
    // The navigation title, shown inline.
    readonly property string title: Texts.featureText("Hilfe & Über Quillmere", "Help & about Quillmere")
    // The page draws `title` itself; false where the host's title bar already shows it.
    property bool showsTitle: true

    // The rider chose "Suggestion of the week": the host pushes a fresh suggestion screen.
    signal suggestionRequested()

    QMBackdrop {
        anchors.fill: parent
    }

    Text {
        id: navigationTitle

        objectName: "navigationTitle"
        visible: root.showsTitle
        width: parent.width
        height: root.showsTitle ? 44 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }

    Flickable {
        id: scroller

        anchors.top: navigationTitle.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: page.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: page

            width: scroller.width

            QMSectionHeader {
                width: parent.width
                title: Texts.featureText("Quillmere erklärt", "Quillmere explained")
            }

            QMGroup {
                objectName: "topics"
                width: parent.width

                Repeater {
                    model: HelpPage.topics

                    Column {
                        id: block

                        required property int index
                        required property var modelData

                        objectName: "topic_" + index

                        QMDivider {
                            objectName: "divider"
                            width: block.width
                            inset: 58
                            visible: block.index > 0
                        }

                        Column {
                            x: QMSpacing.l
                            width: block.width - 2 * QMSpacing.l
                            topPadding: QMSpacing.m
                            bottomPadding: QMSpacing.m
                            spacing: 2

                            Text {
                                width: parent.width
                                text: block.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: QMFont.headline
                                font.weight: Font.DemiBold
                                color: AppColor.textPrimary
                            }

                            Text {
                                width: parent.width
                                text: block.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: QMFont.footnote
                                color: AppColor.textSecondary
                            }
                        }
                    }
                }
            }

            QMSectionHeader {
                width: parent.width
                title: Texts.featureText("Rechtliches", "Legal")
            }

            QMGroup {
                width: parent.width

                Repeater {
                    model: HelpPage.legalDocuments

                    Column {
                        id: legalRow

                        required property int index
                        required property var modelData

                        objectName: "legal_" + modelData.suffix

                        QMDivider {
                            width: legalRow.width
                            inset: 58
                            visible: legalRow.index > 0
                        }

                        QMListRow {
                            width: legalRow.width
                            icon: legalRow.modelData.icon
                            title: legalRow.modelData.title
                            tint: AppColor.accent
                            showsChevron: true
                            Accessible.role: Accessible.Button

                            TapHandler {
                                onTapped: HelpPage.open(root.legalRoot, legalRow.modelData.suffix)
                            }
                        }
                    }
                }
            }

            QMSectionHeader {
                width: parent.width
                title: Texts.featureText("Mitmachen", "Get involved")
            }

            QMGroup {
                width: parent.width

                QMListRow {
                    objectName: "suggestionRow"
                    icon: "lightbulb"
                    title: Texts.featureText("Vorschlag der Woche", "Suggestion of the week")
                    subtitle: Texts.featureText("Einmal pro Woche Idee oder Fehler genau beschreiben",
                                                "Once a week describe an idea or bug in detail")
                    tint: AppColor.accent
                    showsChevron: true
                    Accessible.role: Accessible.Link

                    TapHandler {
                        onTapped: root.suggestionRequested()
                    }
                }
            }

            Item {
                width: parent.width
                height: QMSpacing.xxl
            }
        }
    }
}
