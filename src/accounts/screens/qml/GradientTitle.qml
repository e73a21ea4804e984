pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A bold title filled with the palette's brand gradient, leading to trailing. Painted on a canvas,
// so the gradient reaches the glyphs under the software renderer too. Centred lines.
Item {
    id: root

    // The text to paint (already looked up).
    required property string text
    // Size of the system font, in points.
    property real pixelSize: 36

    implicitWidth: metrics.width + 2
    implicitHeight: Math.ceil(metrics.height * lines.length) + 4
    Accessible.role: Accessible.Heading
    Accessible.name: root.text

    // The text split into lines that fit the width, so a long title wraps like a text would.
    readonly property var lines: {
        const words = root.text.split(" ");
        const fitted = [];
        let line = "";
        for (const word of words) {
            const candidate = line.length > 0 ? line + " " + word : word;
            if (line.length > 0 && root.width > 0 && measure.advanceWidthOf(candidate) > root.width) {
                fitted.push(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        fitted.push(line);
        return fitted;
    }

    FontMetrics {
        id: measure

        font.pixelSize: root.pixelSize
        font.bold: true

        function advanceWidthOf(text: string): real {
            return measure.advanceWidth(text);
        }
    }

    TextMetrics {
        id: metrics

        font: measure.font
        text: root.text
    }

    Canvas {
        id: canvas

        anchors.fill: parent
        renderTarget: Canvas.Image

        onPaint: {
            const context = getContext("2d");
            context.reset();
            const fill = context.createLinearGradient(0, 0, width, 0);
            fill.addColorStop(0, root.startColor);
            fill.addColorStop(1, root.endColor);
            context.fillStyle = fill;
            context.font = "bold " + root.pixelSize + "px sans-serif";
            context.textAlign = "center";
            context.textBaseline = "top";
            const lineHeight = metrics.height;
            for (let i = 0; i < root.lines.length; ++i)
                context.fillText(root.lines[i], width / 2, 2 + i * lineHeight);
        }
    }

    onLinesChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()
    // The gradient's ends, so a change of palette or appearance repaints.
    readonly property color startColor: AppColor.brandGradientStart
    readonly property color endColor: AppColor.brandGradientEnd
    onStartColorChanged: canvas.requestPaint()
    onEndColorChanged: canvas.requestPaint()
}
