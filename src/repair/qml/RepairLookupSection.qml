pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Repair
import Quillmere.Safety

// The lookup mode of the repair tab: the research status, the form for one vehicle and error code,
// the answer as an opened card, the problem-hint card and the recent lookups. The form stays usable
// while server research runs (a new lookup replaces it); only the first answer is waited for.
Flickable {
    id: root

    required property RepairViewModel vm
    // The first answer of a lookup is awaited (research, once queued, no longer blocks the form).
    readonly property bool asking: root.vm.isLookingUp && root.vm.lookupStatus === ""

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ScrollIndicator.vertical: ScrollIndicator {}

    Column {
        id: column

        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Rectangle {
            objectName: "researchStatus"
            width: parent.width
            height: statusRow.implicitHeight + 2 * QMSpacing.m
            visible: root.vm.isLookingUp && root.vm.lookupStatus !== ""
            radius: QMRadius.m
            color: AppColor.surface

            Row {
                id: statusRow

                x: QMSpacing.m
                y: QMSpacing.m
                width: parent.width - 2 * QMSpacing.m
                spacing: 10

                QMActivityIndicator {
                    color: AppColor.accent
                }

                Text {
                    width: parent.width - 30
                    text: root.vm.lookupStatus
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.accent
                }
            }
        }

        Text {
            width: parent.width
            //: Label above the vehicle category row of the repair lookup
            text: Texts.localizedString("Fahrzeugtyp")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textSecondary
        }

        VehicleCategorySingleSelectRow {
            width: parent.width
            selected: root.vm.lookupCategory
            onChosen: category => root.vm.lookupCategory = category
        }

        QuillmereTextField {
            objectName: "brandField"
            width: parent.width
            label: "Marke"
            capitalization: TextFieldInput.Words
            text: root.vm.lookupBrand
            onTextEdited: root.vm.lookupBrand = text
        }

        QuillmereTextField {
            objectName: "modelField"
            width: parent.width
            label: "Modell"
            capitalization: TextFieldInput.Words
            text: root.vm.lookupModel
            onTextEdited: root.vm.lookupModel = text
        }

        QuillmereTextField {
            objectName: "codeField"
            width: parent.width
            label: "Fehlercode (z.B. E02)"
            capitalization: TextFieldInput.Characters
            text: root.vm.lookupCode
            onTextEdited: root.vm.lookupCode = text
        }

        QuillmerePrimaryButton {
            objectName: "lookupButton"
            width: parent.width
            title: "Nachschlagen"
            isLoading: root.asking
            isEnabled: root.vm.lookupBrand !== "" && root.vm.lookupModel !== "" && root.vm.lookupCode !== ""
            onAction: root.vm.startLookup()
        }

        Text {
            objectName: "lookupError"
            width: parent.width
            visible: root.vm.lookupError !== ""
            text: root.vm.lookupError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }

        // A new card for every entry, so that its report starts afresh.
        Repeater {
            model: root.vm.lookupResult.id !== undefined ? [root.vm.lookupResult] : []

            RepairEntryCard {
                required property var modelData

                objectName: "lookupResultCard"
                width: column.width
                entry: modelData
                expanded: true
            }
        }

        FeatureCard {
            objectName: "hintCard"
            width: parent.width
            title: Texts.featureText("Kein Fehlercode? Problem beschreiben", "No error code? Describe the problem")

            Column {
                width: parent.width
                spacing: QMSpacing.m

                QuillmereTextField {
                    id: problemField

                    objectName: "problemField"
                    width: parent.width
                    label: Texts.featureText("Was passiert?", "What is happening?")
                    capitalization: TextFieldInput.Never
                    surroundings: AppColor.card
                    // The view model's problemTextLimit.
                    maximumLength: 500
                    text: root.vm.problemText
                    onTextEdited: root.vm.problemText = text
                }

                Text {
                    objectName: "problemLimit"
                    width: parent.width
                    visible: text !== ""
                    text: problemField.limitMessage
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                SafetyPrimaryStyle {
                    objectName: "hintButton"
                    width: parent.width
                    title: Texts.featureText("Hinweis anzeigen", "Show hint")
                    enabled: !root.vm.hintLoading && root.vm.problemLongEnough
                    onClicked: root.vm.startProblemHint()
                }

                QMActivityIndicator {
                    visible: root.vm.hintLoading
                    color: AppColor.accent
                }

                Text {
                    width: parent.width
                    visible: root.vm.hintError !== ""
                    text: root.vm.hintError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.errorText
                }

                Text {
                    objectName: "hintText"
                    width: parent.width
                    visible: root.vm.hasHint
                    text: root.vm.hintText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textPrimary
                }

                Text {
                    width: parent.width
                    visible: root.vm.hasHint
                    text: Texts.featureText("Das ist eine erste Einschätzung der KI und kann falsch sein. Sie ersetzt keine Werkstatt. Im KI-Chat kannst du genauer nachfragen.",
                                            "This is a first assessment by the AI and can be wrong. It does not replace a workshop. Ask for more detail in the AI chat.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }
            }
        }

        FeatureCard {
            objectName: "recentCard"
            width: parent.width
            title: Texts.featureText("Zuletzt nachgeschlagen", "Recent lookups")

            Column {
                width: parent.width
                spacing: QMSpacing.s

                Text {
                    width: parent.width
                    visible: root.vm.matchingRecent.length === 0
                    text: Texts.featureText("Deine letzten Fehlercodes für dieses Fahrzeug erscheinen hier.",
                                            "Your recent error codes for this vehicle appear here.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: root.vm.matchingRecent

                    Item {
                        id: recentRow

                        required property var modelData

                        objectName: "recentRow"
                        width: parent.width
                        height: recentText.implicitHeight + 10
                        enabled: !root.asking
                        opacity: enabled ? 1 : 0.5

                        Accessible.role: Accessible.Button
                        Accessible.name: recentRow.modelData.code
                        Accessible.onPressAction: root.vm.startRepeatLookup(recentRow.modelData.id)

                        Column {
                            id: recentText

                            y: 5
                            width: parent.width - arrow.width - QMSpacing.s
                            spacing: 2

                            Text {
                                width: parent.width
                                text: recentRow.modelData.code
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: QMFont.headline
                                font.weight: Font.DemiBold
                                color: AppColor.textPrimary
                            }

                            Text {
                                width: parent.width
                                text: recentRow.modelData.brand + " " + recentRow.modelData.model
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: QMFont.caption
                                color: AppColor.textSecondary
                            }
                        }

                        QMSymbol {
                            id: arrow

                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.up.right"
                            size: QMFont.body
                            color: AppColor.accent
                        }

                        TapHandler {
                            onTapped: root.vm.startRepeatLookup(recentRow.modelData.id)
                        }
                    }
                }

                Text {
                    id: clearHistory

                    objectName: "clearHistory"
                    visible: root.vm.recent.length > 0
                    text: Texts.featureText("Verlauf löschen", "Clear history")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption
                    font.weight: Font.DemiBold
                    color: AppColor.accent

                    Accessible.role: Accessible.Button
                    Accessible.name: clearHistory.text
                    Accessible.onPressAction: root.vm.clearHistory()

                    TapHandler {
                        onTapped: root.vm.clearHistory()
                    }
                }
            }
        }
    }
}
