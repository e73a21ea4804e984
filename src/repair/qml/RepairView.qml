pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Repair
import Quillmere.Assistant

// The repair tab: the title, the mode switch (error-code lookup, knowledge base, and the assistant
// chat, which is pushed rather than selected), the disclaimer, and the content of the mode. Each
// time the tab is shown the view model prefills from the signed-in rider and searches; the form, the
// hint and the list keep their contents across modes and tab changes.
Item {
    id: root

    // The working mode shown: 0 the lookup, 1 the database.
    property int mode: 0
    // The screen's state; its own unless one is handed in at creation (the screen pictures).
    property RepairViewModel model: RepairViewModel {}
    readonly property RepairViewModel vm: root.model

    // The repair tab was tapped again: back to the tab's own page.
    function popToRoot() {
        if (stack.depth > 1)
            stack.pop(null);
    }

    Component.onCompleted: if (root.visible) root.vm.appear()
    onVisibleChanged: if (root.visible) root.vm.appear()

    StackView {
        id: stack

        objectName: "repairStack"
        anchors.fill: parent
        initialItem: repairPage
    }

    Component {
        id: repairPage

        Item {
            QMBackdrop {
                anchors.fill: parent
            }

            Column {
                id: header

                width: parent.width
                topPadding: 12
                spacing: 12

                Text {
                    x: 20
                    width: parent.width - 40
                    //: Title of the repair tab
                    text: Texts.localizedString("Reparatur")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.largeTitle
                    font.weight: Font.Bold
                    color: AppColor.textPrimary
                }

                Row {
                    id: modes

                    x: 20
                    width: parent.width - 40
                    spacing: QMSpacing.s

                    RepairModeChip {
                        objectName: "modeLookup"
                        width: (modes.width - 2 * modes.spacing) / 3
                        title: Texts.featureText("Fehlercode", "Error code")
                        symbol: "number.square"
                        isSelected: root.mode === 0
                        onTapped: root.mode = 0
                    }

                    RepairModeChip {
                        objectName: "modeDatabase"
                        width: (modes.width - 2 * modes.spacing) / 3
                        title: Texts.featureText("Datenbank", "Database")
                        symbol: "books.vertical"
                        isSelected: root.mode === 1
                        onTapped: root.mode = 1
                    }

                    RepairModeChip {
                        objectName: "modeAssistant"
                        width: (modes.width - 2 * modes.spacing) / 3
                        title: Texts.featureText("KI-Chat", "AI chat")
                        symbol: "sparkles"
                        onTapped: stack.push(assistantPage)
                    }
                }

                Text {
                    x: 20
                    width: parent.width - 40
                    text: Texts.featureText("KI kann Fehler machen.", "AI can make mistakes.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.Bold
                    color: AppColor.accent
                }
            }

            RepairLookupSection {
                objectName: "lookupSection"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: root.mode === 0
                vm: root.vm
            }

            RepairDatabaseSection {
                objectName: "databaseSection"
                anchors.top: header.bottom
                anchors.topMargin: 12
                anchors.bottom: parent.bottom
                width: parent.width
                visible: root.mode === 1
                vm: root.vm
            }
        }
    }

    // The assistant chat, pushed on the tab's own stack: a new screen for every push. The back button
    // lies over the leading side of the chat's own title bar.
    Component {
        id: assistantPage

        Item {
            AiChatView {
                objectName: "assistantChat"
                anchors.fill: parent
            }

            Item {
                id: bar

                width: 60
                height: 44

                QMSymbol {
                    id: back

                    objectName: "assistantBack"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    rotation: 180
                    size: QMFont.title3
                    weight: Font.DemiBold
                    color: AppColor.accent

                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.featureText("Zurück", "Back")
                    Accessible.onPressAction: stack.pop()

                    TapHandler {
                        onTapped: stack.pop()
                    }
                }
            }
        }
    }
}
