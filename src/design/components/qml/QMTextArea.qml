pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A multi-line plain-text editor in a rounded box: it grows with its text from `minLines` to
// `maxLines` lines and then scrolls, keeps the cursor in view, and shows `placeholder` while empty.
// `maximumLength` caps what is typed or pasted (TextLimit): what goes past it is refused where it is
// typed, the cursor stays, and `limitMessage` says the limit until an edit fits again.
//
//     QMTextArea { width: parent.width; placeholder: "…"; maximumLength: model.maximumLength }
Rectangle {
    id: root

    // The text, as typed and capped.
    property alias text: editor.text
    // The object name of the editor inside, for tests that type into it.
    property alias editorName: editor.objectName
    // Shown while the text is empty; empty shows nothing.
    property string placeholder
    property int minLines: 4
    property int maxLines: 10
    // Space between the box's edge and the text.
    property real padding: 14
    // The most characters (as a reader counts them) the text may hold; 0: no limit.
    property int maximumLength: 0
    // The last edit went past the limit and was cut back.
    readonly property bool limitReached: textLimit.reached
    // "Höchstens 2000 Zeichen." while `limitReached`; empty otherwise.
    readonly property string limitMessage: textLimit.message
    // What lies behind the box, to decide whether it needs an edge to be seen.
    property color behind: AppColor.background
    readonly property real lineHeight: metrics.height

    function focusEditor() {
        editor.forceActiveFocus();
        editor.cursorPosition = editor.length;
    }

    function releaseFocus() {
        editor.focus = false;
    }

    implicitHeight: Math.min(Math.max(editor.contentHeight, root.minLines * root.lineHeight), root.maxLines * root.lineHeight)
                    + 2 * root.padding
    radius: QMRadius.m
    antialiasing: true
    color: AppColor.surfaceMuted
    border.width: ControlEdge.needed(root.color, root.behind) ? 1 : 0
    border.color: AppColor.separator
    opacity: root.enabled ? 1 : 0.6

    TextLimit {
        id: textLimit

        target: editor
        maximum: root.maximumLength
    }

    FontMetrics {
        id: metrics

        font: editor.font
    }

    // A tap on the box's margin focuses the editor as a tap on its text would.
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        cursorShape: Qt.IBeamCursor
        onClicked: root.focusEditor()
    }

    QMTextScroller {
        id: scroller

        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        height: root.height - 2 * root.padding
        contentHeight: editor.height
        textEditor: editor

        TextEdit {
            id: editor

            width: scroller.width
            // The editor covers the whole box, so a click below the last line lands in it.
            height: Math.max(contentHeight, scroller.height)
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.textPrimary
            selectionColor: AppColor.accent
            selectedTextColor: AppColor.onAccent
        }
    }

    Text {
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        visible: editor.length === 0 && editor.preeditText.length === 0
        text: root.placeholder
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: editor.font
        color: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.8)
    }
}
