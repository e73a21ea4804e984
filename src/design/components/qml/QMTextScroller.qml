pragma ComponentBehavior: Bound
import QtQuick

// The scrolling part of a multi-line field: a Flickable around one editor (a TextEdit or a
// TextArea) that keeps the editor's cursor in view, wherever typing, a paste, the arrow keys or
// Ctrl+End take it, with the editor's padding above the first line and below the last. A field that
// grows to a few lines and then scrolls thus always shows where the next character goes; the
// wheel and a drag still scroll it freely until the cursor moves again.
//
//     QMTextScroller { id: scroller; anchors.fill: parent; textEditor: field; contentHeight: field.implicitHeight
//         TextArea { id: field; width: scroller.width } }
Flickable {
    id: root

    // The editor inside whose cursor stays in view; null follows nothing.
    property Item textEditor: null

    function showCursor() {
        if (!root.textEditor)
            return;
        const cursor = root.textEditor.mapToItem(root.contentItem, root.textEditor.cursorRectangle);
        const top = Math.max(0, cursor.y - root.textEditor.topPadding);
        const bottom = cursor.y + cursor.height + root.textEditor.bottomPadding;
        if (top < root.contentY)
            root.contentY = top;
        else if (bottom > root.contentY + root.height)
            root.contentY = bottom - root.height;
    }

    contentWidth: width
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // The cursor moves, or the field grows or shrinks around it (a line break typed, a text cleared).
    onHeightChanged: root.showCursor()
    onContentHeightChanged: root.showCursor()

    Connections {
        target: root.textEditor

        function onCursorRectangleChanged() {
            root.showCursor();
        }
    }
}
