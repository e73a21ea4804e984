pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere.Design

// The single-line input of forms: body text on the muted surface, 14-point corners, at least 46
// points high. Where the muted surface hardly differs from what lies behind the field (the light
// backdrop), the separator's hairline edge keeps it visible. The edited text lives with the caller:
//
//     QuillmereTextField { label: "E-Mail"; keyboardType: TextFieldInput.EmailAddress
//                          text: form.email; onTextEdited: form.email = text }
T.TextField {
    id: root

    // The placeholder: a string-table key (the German text), shown while the field is empty.
    property string label
    // Hides the typed characters; a secure field ignores the keyboard and the capitalisation.
    property bool isSecure: false
    // The keyboard of a plain field.
    property int keyboardType: TextFieldInput.Default
    // The automatic capitalisation of a plain field.
    property int capitalization: TextFieldInput.Sentences
    // What lies behind the field (the screen background unless it sits on a card); decides the edge.
    property color surroundings: AppColor.background
    // The most characters (as a reader counts them) the text may hold; 0: no limit. What is typed
    // past it is refused where it is typed, and `limitMessage` says the limit until an edit fits.
    property int maximumLength: 0
    // "Höchstens 500 Zeichen." after an edit that went past the limit; empty otherwise.
    readonly property string limitMessage: textLimit.message

    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(46, contentHeight + topPadding + bottomPadding)

    leftPadding: QMSpacing.m + 2
    rightPadding: QMSpacing.m + 2
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter

    echoMode: isSecure ? TextInput.Password : TextInput.Normal
    inputMethodHints: TextFieldInput.hints(isSecure, keyboardType, capitalization)
    font.pixelSize: QMFont.body
    color: AppColor.textPrimary
    selectionColor: AppColor.accent
    selectedTextColor: AppColor.onAccent
    placeholderText: Texts.localizedString(label)
    placeholderTextColor: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.8)

    TextLimit {
        id: textLimit

        target: root
        maximum: root.maximumLength
    }

    Text {
        id: placeholder

        objectName: "placeholder"
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        verticalAlignment: Text.AlignVCenter
        visible: root.length === 0 && root.preeditText.length === 0
        text: root.placeholderText
        textFormat: Text.PlainText
        // A long placeholder (a German label with a domain after it) takes a smaller size before it
        // is cut.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: QMFont.footnote
        elide: Text.ElideRight
        font: root.font
        color: root.placeholderTextColor
    }

    background: Rectangle {
        implicitHeight: 46
        radius: QMRadius.m
        color: AppColor.surfaceMuted
        antialiasing: true
        border.width: ControlEdge.needed(color, root.surroundings) ? 1 : 0
        border.color: AppColor.separator
    }
}
