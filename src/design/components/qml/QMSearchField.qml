pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The capsule-shaped search input: a magnifying glass, the query and, while there is one, a clear
// button. The keyboard's search key runs `submit` (also for an empty query); clearing does not.
//
//     QMSearchField { placeholder: ...; text: vm.query; onTextChanged: vm.query = text; onSubmit: vm.search() }
Item {
    id: root

    // Shown in the empty field, as given.
    property string placeholder
    // The query; edits and the clear button change it.
    property alias text: input.text

    // The search key was pressed.
    signal submit()

    // Puts the cursor in the field (a search sheet does as it opens).
    function takeFocus() {
        input.forceActiveFocus();
    }

    implicitWidth: 320
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)
        border.width: 0.5
        border.color: AppColor.separator
    }

    QMSymbol {
        id: glass

        x: QMSpacing.m
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: QMFont.subheadline
        color: AppColor.textSecondary
    }

    TextInput {
        id: input

        objectName: "input"
        x: glass.x + glass.width + QMSpacing.s
        width: (clear.visible ? clear.x - QMSpacing.s : root.width - QMSpacing.m) - x
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font.pixelSize: QMFont.subheadline
        color: AppColor.textPrimary
        selectionColor: AppColor.accent
        selectedTextColor: AppColor.onAccent
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        EnterKey.type: Qt.EnterKeySearch
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder
        onAccepted: root.submit()

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            text: root.placeholder
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: input.font
            color: AppColor.textSecondary
            visible: input.text.length === 0 && input.preeditText.length === 0
        }
    }

    Item {
        id: clear

        objectName: "clear"
        x: root.width - QMSpacing.m - width
        anchors.verticalCenter: parent.verticalCenter
        width: QMFont.body
        height: QMFont.body
        visible: input.text.length > 0

        Accessible.role: Accessible.Button
        Accessible.name: Texts.featureText("Suche leeren", "Clear search")
        Accessible.onPressAction: input.clear()

        QMSymbol {
            anchors.fill: parent
            name: "xmark.circle.fill"
            size: parent.width
            color: AppColor.textSecondary
        }

        TapHandler {
            onTapped: input.clear()
        }
    }
}
