pragma Singleton
import QtQuick

// The drawings of the named symbols, as SVG paths in a 24 × 24 box. `fill` marks symbols drawn as a
// solid shape; `cut` is a mark drawn over a filled shape in the colour behind it.
QtObject {
    readonly property var drawings: ({
        "pencil": { path: "M 4 20 L 4.8 16 L 16 4.8 L 19.2 8 L 8 19.2 Z M 14 6.8 L 17.2 10" },
        "line.3.horizontal": { path: "M 4 6.5 L 20 6.5 M 4 12 L 20 12 M 4 17.5 L 20 17.5" },
        "paperplane": { path: "M 2.5 10.5 L 21.5 2.5 L 14.5 21.5 L 11 13 Z M 11 13 L 21.5 2.5" },
        "scooter": { path: "M 8.5 18 A 2.5 2.5 0 1 1 3.5 18 A 2.5 2.5 0 1 1 8.5 18 Z M 20.5 18 A 2.5 2.5 0 1 1 15.5 18 A 2.5 2.5 0 1 1 20.5 18 Z M 8.5 18 L 15.5 18 M 18 18 L 15 4 L 12 4 M 15 4 L 17.5 4" },
        "person.crop.circle.badge.xmark": { path: "M 19 11 A 8 8 0 1 0 11 19 M 14 9 A 3 3 0 1 1 8 9 A 3 3 0 1 1 14 9 Z M 5.5 16.5 C 7 13.5 12 13 14 14.5 M 16 16 L 21 21 M 21 16 L 16 21" },
        "checkmark.shield": { path: "M 12 3 L 20 6 L 20 12 C 20 16.5 16.5 19.5 12 21 C 7.5 19.5 4 16.5 4 12 L 4 6 Z M 8.5 12 L 11 14.5 L 15.5 9.5" },
        "shield.checkered": { path: "M 12 3 L 20 6 L 20 12 C 20 16.5 16.5 19.5 12 21 C 7.5 19.5 4 16.5 4 12 L 4 6 Z M 12 3 L 12 21 M 4 12 L 20 12" },
        "puzzlepiece.extension": { path: "M 4 8 L 9 8 C 9 5 13 5 13 8 L 18 8 L 18 12 C 21 12 21 16 18 16 L 18 20 L 4 20 Z" },
        "rectangle.portrait.and.arrow.right": { path: "M 14 7 L 14 4 L 5 4 L 5 20 L 14 20 L 14 17 M 10 12 L 21 12 M 18 9 L 21 12 L 18 15" },
        "tray": { path: "M 3 13 L 6 5 L 18 5 L 21 13 L 21 19 L 3 19 Z M 3 13 L 8 13 L 9.5 15.5 L 14.5 15.5 L 16 13 L 21 13" },
        "exclamationmark.triangle": { path: "M 12 3.5 L 21.5 20 L 2.5 20 Z M 12 9.5 L 12 14 M 12 17 L 12 17.2" },
        "chevron.right": { path: "M 9 5 L 16 12 L 9 19" },
        "magnifyingglass": { path: "M 17 10.5 A 6.5 6.5 0 1 1 4 10.5 A 6.5 6.5 0 1 1 17 10.5 Z M 15.3 15.3 L 21 21" },
        "xmark.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 8.5 8.5 L 15.5 15.5 M 15.5 8.5 L 8.5 15.5" },
        "checkmark": { path: "M 4.5 12.5 L 9.5 17.5 L 19.5 6.5" },
        "plus": { path: "M 12 4 L 12 20 M 4 12 L 20 12" },
        "questionmark.circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 9.5 9.5 C 9.5 6.5 14.5 6.5 14.5 9.5 C 14.5 11.5 12 11.5 12 14 M 12 17 L 12 17.2" },
        "envelope": { path: "M 3 6 L 21 6 L 21 18 L 3 18 Z M 3 6 L 12 13 L 21 6" },
        "bell": { path: "M 6 16 L 6 11 C 6 4 18 4 18 11 L 18 16 L 20 18 L 4 18 Z M 10 20.5 L 14 20.5" },
        "folder": { path: "M 3 6 L 9.5 6 L 11.5 8.5 L 21 8.5 L 21 19 L 3 19 Z M 3 11 L 21 11" },
        "doc.text": { path: "M 6 3 L 14 3 L 19 8 L 19 21 L 6 21 Z M 14 3 L 14 8 L 19 8 M 9 12 L 16 12 M 9 16 L 16 16" },
        "lock": { path: "M 5 11 L 19 11 L 19 21 L 5 21 Z M 8 11 L 8 7.5 C 8 2.5 16 2.5 16 7.5 L 16 11" },
        "person": { path: "M 16 8 A 4 4 0 1 1 8 8 A 4 4 0 1 1 16 8 Z M 4 21 C 4 14 20 14 20 21" },
        "shield": { path: "M 12 3 L 20 6 L 20 12 C 20 16.5 16.5 19.5 12 21 C 7.5 19.5 4 16.5 4 12 L 4 6 Z" },
        "exclamationmark.triangle.fill": { fill: true, path: "M 12 2.5 L 22 20.5 L 2 20.5 Z",
            cut: "M 12 9 L 12 14 M 12 17 L 12 17.2" },
        "checkmark.circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 7.5 12.5 L 10.5 15.5 L 16.5 8.5" },
        "exclamationmark.circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 7 L 12 13 M 12 16.5 L 12 16.7" },
        "info.circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 12 11 L 12 16.5 M 12 7.5 L 12 7.7" },
        "figure.outdoor.cycle": { path: "M 9 17 A 3.5 3.5 0 1 1 2 17 A 3.5 3.5 0 1 1 9 17 Z M 22 17 A 3.5 3.5 0 1 1 15 17 A 3.5 3.5 0 1 1 22 17 Z M 5.5 17 L 9 11 L 15 11 L 18.5 17 M 9 11 L 12 17 L 15 11 M 14 3.5 A 1.5 1.5 0 1 1 11 3.5 A 1.5 1.5 0 1 1 14 3.5 Z M 10.5 11 L 12 6.5 L 15 8.5 L 17 8.5" },
        "chart.xyaxis.line": { path: "M 4 3 L 4 20 L 21 20 M 6.5 16 L 10.5 10.5 L 14 13.5 L 20 6" },
        "person.2": { path: "M 12 8 A 3.5 3.5 0 1 1 5 8 A 3.5 3.5 0 1 1 12 8 Z M 2.5 20 C 2.5 13.5 14.5 13.5 14.5 20 M 19.5 7.5 A 2.8 2.8 0 1 1 13.9 7.5 A 2.8 2.8 0 1 1 19.5 7.5 Z M 15.5 12.8 C 19 12.5 21.5 14.5 21.5 18.5" },
        "fuelpump": { path: "M 4 21 L 4 4.5 C 4 3.5 4.5 3 5.5 3 L 11.5 3 C 12.5 3 13 3.5 13 4.5 L 13 21 M 2.5 21 L 14.5 21 M 6.5 6.5 L 10.5 6.5 L 10.5 10 L 6.5 10 Z M 13 11 L 15.5 11 C 16.5 11 17 11.5 17 12.5 L 17 16.5 C 17 18.5 20 18.5 20 16.5 L 20 7.5 L 17.5 5" },
        "person.circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 15 10 A 3 3 0 1 1 9 10 A 3 3 0 1 1 15 10 Z M 6.5 18.5 C 8 14.5 16 14.5 17.5 18.5" },
        "person.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 15 10 A 3 3 0 1 1 9 10 A 3 3 0 1 1 15 10 Z M 6.5 18.5 C 8 14.5 16 14.5 17.5 18.5" },
        "play.rectangle": { path: "M 3 5 L 21 5 L 21 19 L 3 19 Z M 10 9 L 15 12 L 10 15 Z" },
        "play.rectangle.fill": { fill: true, path: "M 2.5 4.5 L 21.5 4.5 L 21.5 19.5 L 2.5 19.5 Z",
            cut: "M 10 9 L 15 12 L 10 15 Z" },
        "text.bubble": { path: "M 4 5 L 20 5 L 20 16 L 10 16 L 6 20 L 6 16 L 4 16 Z M 8 9 L 16 9 M 8 12.5 L 14 12.5" },
        "text.bubble.fill": { fill: true, path: "M 3.5 4.5 L 20.5 4.5 L 20.5 16.5 L 10 16.5 L 5.5 20.5 L 5.5 16.5 L 3.5 16.5 Z",
            cut: "M 8 9 L 16 9 M 8 12.5 L 14 12.5" },
        "message.fill": { fill: true, path: "M 12 3.5 C 6.8 3.5 2.5 7 2.5 11.3 C 2.5 13.7 3.8 15.8 5.9 17.2 L 5 21 L 9.4 18.7 C 10.2 18.9 11.1 19 12 19 C 17.2 19 21.5 15.6 21.5 11.3 C 21.5 7 17.2 3.5 12 3.5 Z" },
        "cross.case": { path: "M 3 8 L 21 8 L 21 20 L 3 20 Z M 9 8 L 9 5 L 15 5 L 15 8 M 12 11 L 12 17 M 9 14 L 15 14" },
        "cross.case.fill": { fill: true, path: "M 2.5 7.5 L 21.5 7.5 L 21.5 20.5 L 2.5 20.5 Z M 8.5 7.5 L 8.5 4.5 L 15.5 4.5 L 15.5 7.5 L 14 7.5 L 14 6 L 10 6 L 10 7.5 Z",
            cut: "M 12 11 L 12 17 M 9 14 L 15 14" },
        "wrench.and.screwdriver": { path: "M 4.5 19.5 L 12 12 C 10.5 9 12.5 5 16.5 5.5 L 14.5 8 L 16 9.5 L 18.5 7.5 C 19 11.5 15 13.5 12 12 M 19.5 19.5 L 12.5 12.5 M 9 9 L 5 5 M 4 6 L 6 4" },
        "fuelpump.fill": { fill: true, path: "M 4 3.5 L 13 3.5 L 13 21 L 4 21 Z M 13 9 L 16.5 9 L 16.5 17 C 16.5 18.5 19 18.5 19 17 L 19 8 L 16.5 5.5 L 17.5 4.5 L 20.5 7.5 L 20.5 17 C 20.5 20.5 15 20.5 15 17 L 15 10.5 L 13 10.5 Z",
            cut: "M 6.5 6.5 L 10.5 6.5 L 10.5 10 L 6.5 10 Z" },
        "fuelpump.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 8 17 L 8 7 L 13 7 L 13 17 M 13 11 L 15.5 11 L 15.5 15 C 15.5 16 17 16 17 15 L 17 9.5 L 15.5 8 M 9.5 9.5 L 11.5 9.5" },
        "photo.badge.plus": { path: "M 3 6 L 15 6 M 3 6 L 3 19 L 19 19 L 19 11 M 3 16 L 8 11 L 12 15 L 14 13 L 19 17 M 19 2.5 L 19 8.5 M 16 5.5 L 22 5.5" },
        "clock.arrow.circlepath": { path: "M 4.5 12 A 8 8 0 1 1 6.8 17.7 M 4.5 12 L 2.5 9.8 M 4.5 12 L 6.8 10 M 12 7.5 L 12 12 L 15 14" },
        "square.and.pencil": { path: "M 11 4.5 L 4.5 4.5 L 4.5 19.5 L 19.5 19.5 L 19.5 13 M 10 14 L 10.6 11.2 L 18.5 3.3 L 20.7 5.5 L 12.8 13.4 Z" },
        "speaker.wave.2": { path: "M 3 9.5 L 7 9.5 L 12 5 L 12 19 L 7 14.5 L 3 14.5 Z M 15.5 9 C 16.8 10.6 16.8 13.4 15.5 15 M 18.5 6.5 C 21.2 9.6 21.2 14.4 18.5 17.5" },
        "camera.fill": { fill: true, path: "M 2.5 7.5 L 7.5 7.5 L 9.5 4.5 L 14.5 4.5 L 16.5 7.5 L 21.5 7.5 L 21.5 19.5 L 2.5 19.5 Z",
            cut: "M 15.5 13 A 3.5 3.5 0 1 1 8.5 13 A 3.5 3.5 0 1 1 15.5 13 Z" },
        "pencil": { path: "M 4 20 L 5 15.5 L 15.5 5 L 19 8.5 L 8.5 19 Z M 13.5 7 L 17 10.5" },
        "checkmark.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 7.5 12.5 L 10.5 15.5 L 16.5 8.5" },
        "circle": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z" },
        "bicycle": { path: "M 9.5 15.5 A 4 4 0 1 1 1.5 15.5 A 4 4 0 1 1 9.5 15.5 Z M 22.5 15.5 A 4 4 0 1 1 14.5 15.5 A 4 4 0 1 1 22.5 15.5 Z M 5.5 15.5 L 9 8.5 L 16 8.5 L 18.5 15.5 M 9 8.5 L 12 15.5 L 16 8.5 M 7.5 5.5 L 10.5 5.5 M 15 5 L 17 5 L 16 8.5" },
        "gearshape.fill": { fill: true, path: "M 10.5 2 L 13.5 2 L 14 4.8 L 16.3 5.8 L 18.6 4.1 L 20.7 6.2 L 19 8.5 L 20 10.8 L 22.8 11.3 L 22.8 14.3 L 20 14.8 L 19 17.1 L 20.7 19.4 L 18.6 21.5 L 16.3 19.8 L 14 20.8 L 13.5 23.6 L 10.5 23.6 L 10 20.8 L 7.7 19.8 L 5.4 21.5 L 3.3 19.4 L 5 17.1 L 4 14.8 L 1.2 14.3 L 1.2 11.3 L 4 10.8 L 5 8.5 L 3.3 6.2 L 5.4 4.1 L 7.7 5.8 L 10 4.8 Z",
            cut: "M 15 12.8 A 3 3 0 1 1 9 12.8 A 3 3 0 1 1 15 12.8 Z" },
        "bolt.fill": { fill: true, path: "M 13.5 2 L 4.5 13.5 L 11 13.5 L 9.5 22 L 19.5 9.5 L 12.5 9.5 Z" },
        "bolt.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 13 6 L 8.5 12.5 L 12 12.5 L 11 18 L 15.5 11.5 L 12 11.5 Z" },
        "scooter": { path: "M 8 18.5 A 2.5 2.5 0 1 1 3 18.5 A 2.5 2.5 0 1 1 8 18.5 Z M 21 18.5 A 2.5 2.5 0 1 1 16 18.5 A 2.5 2.5 0 1 1 21 18.5 Z M 8 18.5 L 16 18.5 M 18.5 18.5 L 15 4 L 12.5 4" },
        "ellipsis.circle.fill": { fill: true, path: "M 22 12 A 10 10 0 1 1 2 12 A 10 10 0 1 1 22 12 Z",
            cut: "M 7.5 12 L 7.6 12 M 12 12 L 12.1 12 M 16.5 12 L 16.6 12" },
        "dot.radiowaves.left.and.right": { path: "M 13.5 12 A 1.5 1.5 0 1 1 10.5 12 A 1.5 1.5 0 1 1 13.5 12 Z M 8 8 C 6 10 6 14 8 16 M 16 8 C 18 10 18 14 16 16 M 5 5 C 1.5 8.5 1.5 15.5 5 19 M 19 5 C 22.5 8.5 22.5 15.5 19 19" },
        "arrow.up.right": { path: "M 6 18 L 18 6 M 9 6 L 18 6 L 18 15" },
        "arrow.triangle.2.circlepath.camera": { path: "M 2.5 7.5 L 7.5 7.5 L 9.5 4.5 L 14.5 4.5 L 16.5 7.5 L 21.5 7.5 L 21.5 19.5 L 2.5 19.5 Z M 8.5 13 A 3.5 3.5 0 0 1 14.5 10.5 M 15.5 13 A 3.5 3.5 0 0 1 9.5 15.5 M 14.5 8.5 L 14.5 10.5 L 12.5 10.5 M 9.5 17.5 L 9.5 15.5 L 11.5 15.5" },
        "gearshape": { path: "M 19 12 A 7 7 0 1 1 5 12 A 7 7 0 1 1 19 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z M 12 2.5 L 12 5 M 12 19 L 12 21.5 M 2.5 12 L 5 12 M 19 12 L 21.5 12 M 5.3 5.3 L 7 7 M 17 17 L 18.7 18.7 M 5.3 18.7 L 7 17 M 17 7 L 18.7 5.3" },
        "hand.raised": { path: "M 6 12.5 L 6 6.5 C 6 4.8 9 4.8 9 6.5 L 9 11 L 9 4.5 C 9 2.8 12 2.8 12 4.5 L 12 11 L 12 5 C 12 3.3 15 3.3 15 5 L 15 11.5 L 15 7.5 C 15 5.8 18 5.8 18 7.5 L 18 15 C 18 19 15.5 21.5 12 21.5 C 9 21.5 7.5 20 6 17.5 L 3.8 13.8 C 3.1 12.6 4.6 11.4 5.6 12.4 L 6 12.8" },
        "lightbulb": { path: "M 9 17 L 9 15 C 6.5 13.5 5.5 11.5 5.5 9.5 C 5.5 5.5 8.5 3 12 3 C 15.5 3 18.5 5.5 18.5 9.5 C 18.5 11.5 17.5 13.5 15 15 L 15 17 Z M 9.5 19.5 L 14.5 19.5 M 10.5 21.5 L 13.5 21.5" },
        "bell.slash": { path: "M 6 16 L 6 11 C 6 4 18 4 18 11 L 18 16 L 20 18 L 4 18 Z M 10 20.5 L 14 20.5 M 3.5 3 L 20.5 21" },
        "flag.fill": { fill: true, path: "M 4.2 3 L 5.8 3 L 5.8 21 L 4.2 21 Z M 5.8 4 L 19 4 L 16 8.5 L 19 13 L 5.8 13 Z" },
        "arrow.up.right.square": { path: "M 4 4 L 20 4 L 20 20 L 4 20 Z M 9 15 L 15 9 M 10 9 L 15 9 L 15 14" },
        "arrow.down.app.fill": { fill: true, path: "M 7.5 3 L 16.5 3 A 4.5 4.5 0 0 1 21 7.5 L 21 16.5 A 4.5 4.5 0 0 1 16.5 21 L 7.5 21 A 4.5 4.5 0 0 1 3 16.5 L 3 7.5 A 4.5 4.5 0 0 1 7.5 3 Z",
            cut: "M 12 7 L 12 16 M 8 12.5 L 12 16.5 L 16 12.5" },
        "rosette": { path: "M 17 9 A 5 5 0 1 1 7 9 A 5 5 0 1 1 17 9 Z M 9 13.2 L 7.5 21 L 12 18.5 L 16.5 21 L 15 13.2" },
        "car.side": { path: "M 2.5 16 L 2.5 12.5 L 5 12 L 8 8 L 15 8 L 18.5 12 L 21.5 13 L 21.5 16 Z M 8.5 16 A 2 2 0 1 1 4.5 16 A 2 2 0 1 1 8.5 16 Z M 19.5 16 A 2 2 0 1 1 15.5 16 A 2 2 0 1 1 19.5 16 Z M 5 12 L 18.5 12 M 11.5 8 L 11.5 12" },
        "flame": { path: "M 12 21.5 C 8 21.5 5.5 19 5.5 15.5 C 5.5 11.5 9 9.5 9.5 5.5 C 12 7 13 9 13 11 C 14 10 14.5 9 14.5 7.5 C 17 9.5 18.5 12.5 18.5 15.5 C 18.5 19 16 21.5 12 21.5 Z M 12 21.5 C 10.3 21.5 9.5 20.3 9.5 18.8 C 9.5 16.8 11.5 15.8 12 14 C 13.5 15.3 14.5 16.8 14.5 18.8 C 14.5 20.3 13.7 21.5 12 21.5 Z" },
        "truck.box": { path: "M 2.5 5.5 L 14.5 5.5 L 14.5 16.5 L 2.5 16.5 Z M 14.5 9 L 18.5 9 L 21.5 12.5 L 21.5 16.5 L 14.5 16.5 M 8.5 18 A 1.8 1.8 0 1 1 4.9 18 A 1.8 1.8 0 1 1 8.5 18 Z M 19.5 18 A 1.8 1.8 0 1 1 15.9 18 A 1.8 1.8 0 1 1 19.5 18 Z" },
        "nosign": { path: "M 21 12 A 9 9 0 1 1 3 12 A 9 9 0 1 1 21 12 Z M 5.6 5.6 L 18.4 18.4" },
        "antenna.radiowaves.left.and.right": { path: "M 13.5 12 A 1.5 1.5 0 1 1 10.5 12 A 1.5 1.5 0 1 1 13.5 12 Z M 8.5 8.5 C 6.5 10.5 6.5 13.5 8.5 15.5 M 15.5 8.5 C 17.5 10.5 17.5 13.5 15.5 15.5 M 5.5 5.5 C 2 9 2 15 5.5 18.5 M 18.5 5.5 C 22 9 22 15 18.5 18.5" },
        "doc.text.magnifyingglass": { path: "M 12 21 L 6 21 L 6 3 L 14 3 L 19 8 L 19 12 M 14 3 L 14 8 L 19 8 M 9 10 L 15 10 M 9 14 L 12 14 M 19.5 17 A 2.5 2.5 0 1 1 14.5 17 A 2.5 2.5 0 1 1 19.5 17 Z M 18.8 18.8 L 21 21" },
        "ellipsis": { fill: true, path: "M 7 12 A 1.7 1.7 0 1 1 3.6 12 A 1.7 1.7 0 1 1 7 12 Z M 13.7 12 A 1.7 1.7 0 1 1 10.3 12 A 1.7 1.7 0 1 1 13.7 12 Z M 20.4 12 A 1.7 1.7 0 1 1 17 12 A 1.7 1.7 0 1 1 20.4 12 Z" },
        "heart": { path: "M 12 20.5 C 6 16 2.5 12.5 2.5 8.5 C 2.5 5.5 4.8 3.5 7.3 3.5 C 9.3 3.5 11 4.7 12 6.5 C 13 4.7 14.7 3.5 16.7 3.5 C 19.2 3.5 21.5 5.5 21.5 8.5 C 21.5 12.5 18 16 12 20.5 Z" },
        "heart.fill": { fill: true, path: "M 12 20.5 C 6 16 2.5 12.5 2.5 8.5 C 2.5 5.5 4.8 3.5 7.3 3.5 C 9.3 3.5 11 4.7 12 6.5 C 13 4.7 14.7 3.5 16.7 3.5 C 19.2 3.5 21.5 5.5 21.5 8.5 C 21.5 12.5 18 16 12 20.5 Z" },
        "bubble.right.fill": { fill: true, path: "M 4 5 L 20 5 L 20 16 L 15 16 L 18 20.5 L 10 16 L 4 16 Z" },
        "arrowshape.turn.up.right.fill": { fill: true, path: "M 13 4 L 21.5 11.5 L 13 19 L 13 14.5 C 8 14.5 5 16 2.5 20 C 3 13.5 6.5 9.5 13 8.5 Z" },
        "bubble.right": { path: "M 4 5 L 20 5 L 20 16 L 15 16 L 18 20.5 L 10 16 L 4 16 Z" },
        "square.and.arrow.up": { path: "M 12 3 L 12 14 M 8 7 L 12 3 L 16 7 M 8.5 10 L 5 10 L 5 21 L 19 21 L 19 10 L 15.5 10" },
        "eye": { path: "M 2 12 C 5 6.5 19 6.5 22 12 C 19 17.5 5 17.5 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z" },
        "eye.slash": { path: "M 2 12 C 5 6.5 19 6.5 22 12 C 19 17.5 5 17.5 2 12 Z M 15 12 A 3 3 0 1 1 9 12 A 3 3 0 1 1 15 12 Z M 4 4 L 20 20" },
        "eye.slash.fill": { fill: true, path: "M 2 12 C 5 6.5 19 6.5 22 12 C 19 17.5 5 17.5 2 12 Z",
            cut: "M 14.5 12 A 2.5 2.5 0 1 1 9.5 12 A 2.5 2.5 0 1 1 14.5 12 Z M 4 4 L 20 20" },
        "hand.thumbsup": { path: "M 3 11 L 7 11 L 7 21 L 3 21 Z M 7 11 L 11 3.5 C 13 3.5 13.5 5 13 7 L 12.5 9.5 L 19 9.5 C 20.5 9.5 21.3 11 20.8 12.3 L 18.5 19.5 C 18.2 20.5 17.4 21 16.5 21 L 7 21" },
        "hand.thumbsdown": { path: "M 3 13 L 7 13 L 7 3 L 3 3 Z M 7 13 L 11 20.5 C 13 20.5 13.5 19 13 17 L 12.5 14.5 L 19 14.5 C 20.5 14.5 21.3 13 20.8 11.7 L 18.5 4.5 C 18.2 3.5 17.4 3 16.5 3 L 7 3" },
        "trash": { path: "M 4 6.5 L 20 6.5 M 9 6.5 L 9 3.5 L 15 3.5 L 15 6.5 M 6 6.5 L 7 21 L 17 21 L 18 6.5 M 10 10.5 L 10 17 M 14 10.5 L 14 17" },
        "exclamationmark.bubble": { path: "M 4 4 L 20 4 L 20 16 L 11 16 L 6 20.5 L 6 16 L 4 16 Z M 12 7 L 12 11 M 12 13.3 L 12 13.5" },
        "chevron.down": { path: "M 5 9 L 12 16 L 19 9" },
        "chevron.up": { path: "M 5 15 L 12 8 L 19 15" },
        "number.square": { path: "M 4 4 L 20 4 L 20 20 L 4 20 Z M 10.5 7.5 L 9 16.5 M 15 7.5 L 13.5 16.5 M 7.5 10.5 L 16.5 10.5 M 7 13.5 L 16 13.5" },
        "books.vertical": { path: "M 3.5 4 L 8 4 L 8 20 L 3.5 20 Z M 8 6 L 12.5 6 L 12.5 20 L 8 20 M 13.5 5.5 L 17.5 4.5 L 21 19 L 17 20 Z M 3.5 16.5 L 12.5 16.5" },
        "sparkles": { path: "M 10 3 C 10.8 7.5 12.5 9.2 17 10 C 12.5 10.8 10.8 12.5 10 17 C 9.2 12.5 7.5 10.8 3 10 C 7.5 9.2 9.2 7.5 10 3 Z M 18 14 C 18.4 16.1 19 16.6 21 17 C 19 17.4 18.4 17.9 18 20 C 17.6 17.9 17 17.4 15 17 C 17 16.6 17.6 16.1 18 14 Z" },
        "wrench": { path: "M 4.5 19.5 L 12 12 C 10.5 9 12.5 4.5 17 4.5 L 14.5 7.5 L 16.5 9.5 L 19.5 7 C 19.5 11.5 15 13.5 12 12" },
        "arrow.up.right": { path: "M 6 18 L 18 6 M 9 6 L 18 6 L 18 15" },
        "bell.badge": { path: "M 6 16 L 6 11 C 6 4 18 4 18 11 L 18 16 L 20 18 L 4 18 Z M 10 20.5 L 14 20.5 M 21 5 A 2 2 0 1 1 17 5 A 2 2 0 1 1 21 5 Z" },
        "video": { path: "M 2.5 6.5 L 15.5 6.5 L 15.5 17.5 L 2.5 17.5 Z M 15.5 10.5 L 21.5 7 L 21.5 17 L 15.5 13.5" },
        "person.fill": { fill: true, path: "M 16.5 7.5 A 4.5 4.5 0 1 1 7.5 7.5 A 4.5 4.5 0 1 1 16.5 7.5 Z M 3.5 21 C 3.5 15.5 7.5 13.5 12 13.5 C 16.5 13.5 20.5 15.5 20.5 21 Z" },
        "person.3.fill": { fill: true, path: "M 15.2 8 A 3.2 3.2 0 1 1 8.8 8 A 3.2 3.2 0 1 1 15.2 8 Z M 6.5 19.5 C 6.5 14.5 9 13 12 13 C 15 13 17.5 14.5 17.5 19.5 Z M 7.8 9.5 A 2.3 2.3 0 1 1 3.2 9.5 A 2.3 2.3 0 1 1 7.8 9.5 Z M 1 18 C 1 14.5 3 13.5 5.5 13.5 C 6.3 13.5 7 13.6 7.6 13.9 C 6.4 15.2 5.8 16.7 5.6 18 Z M 20.8 9.5 A 2.3 2.3 0 1 1 16.2 9.5 A 2.3 2.3 0 1 1 20.8 9.5 Z M 23 18 C 23 14.5 21 13.5 18.5 13.5 C 17.7 13.5 17 13.6 16.4 13.9 C 17.6 15.2 18.2 16.7 18.4 18 Z" },
        "person.badge.plus": { path: "M 13 8 A 4 4 0 1 1 5 8 A 4 4 0 1 1 13 8 Z M 2 21 C 2 14.5 16 14.5 16 21 M 19.5 7 L 19.5 13 M 16.5 10 L 22.5 10" },
        "bubble.left.and.bubble.right": { path: "M 3 9 L 14 9 L 14 17 L 8 17 L 5 20 L 5 17 L 3 17 Z M 10 9 L 10 4 L 21 4 L 21 12 L 19 12 L 19 15 L 16 12 L 14 12" },
        "play.fill": { fill: true, path: "M 6 3.5 L 20 12 L 6 20.5 Z" },
        "play": { path: "M 7 4.5 L 19 12 L 7 19.5 Z" },
        "flag": { path: "M 5 21 L 5 3.5 M 5 4 L 18.5 4 L 15.5 8.5 L 18.5 13 L 5 13" },
        "star": { path: "M 12 3 L 14.6 9 L 21 9.5 L 16.1 13.7 L 17.6 20 L 12 16.6 L 6.4 20 L 7.9 13.7 L 3 9.5 L 9.4 9 Z" },
        "star.fill": { fill: true, path: "M 12 3 L 14.6 9 L 21 9.5 L 16.1 13.7 L 17.6 20 L 12 16.6 L 6.4 20 L 7.9 13.7 L 3 9.5 L 9.4 9 Z" },
        "pin.fill": { fill: true, path: "M 8 3 L 16 3 L 15 5 L 15 10 L 18 13.5 L 18 15 L 12.8 15 L 12 21.5 L 11.2 15 L 6 15 L 6 13.5 L 9 10 L 9 5 Z" },
        "square.grid.3x3.fill": { fill: true, path: "M 3 3 L 8.5 3 L 8.5 8.5 L 3 8.5 Z M 9.3 3 L 14.7 3 L 14.7 8.5 L 9.3 8.5 Z M 15.5 3 L 21 3 L 21 8.5 L 15.5 8.5 Z M 3 9.3 L 8.5 9.3 L 8.5 14.7 L 3 14.7 Z M 9.3 9.3 L 14.7 9.3 L 14.7 14.7 L 9.3 14.7 Z M 15.5 9.3 L 21 9.3 L 21 14.7 L 15.5 14.7 Z M 3 15.5 L 8.5 15.5 L 8.5 21 L 3 21 Z M 9.3 15.5 L 14.7 15.5 L 14.7 21 L 9.3 21 Z M 15.5 15.5 L 21 15.5 L 21 21 L 15.5 21 Z" },
        "photo.on.rectangle": { path: "M 6 7 L 21 7 L 21 19 L 6 19 Z M 3 4 L 18 4 L 18 7 M 3 4 L 3 16 L 6 16 M 6 17 L 11 12 L 14 15 L 16 13 L 21 18 M 17.5 10 A 1.3 1.3 0 1 1 14.9 10 A 1.3 1.3 0 1 1 17.5 10 Z" },
        "xmark": { path: "M 5.5 5.5 L 18.5 18.5 M 18.5 5.5 L 5.5 18.5" },
        // Send: a paper dart flying to the right; position: a map pin with its hole (the even-odd fill
        // leaves inner shapes open). Side by side in a chat's composer they must not be confused.
        "paperplane.fill": { fill: true, path: "M 2.5 3 L 22 12 L 2.5 21 L 2.5 13.6 L 15 12 L 2.5 10.4 Z" },
        "location.fill": { fill: true, path: "M 12 22 C 10 19.5 4.5 14 4.5 9.5 A 7.5 7.5 0 0 1 19.5 9.5 C 19.5 14 14 19.5 12 22 Z M 14.8 9.5 A 2.8 2.8 0 1 0 9.2 9.5 A 2.8 2.8 0 1 0 14.8 9.5 Z" },
        "location.fill.viewfinder": { fill: true, path: "M 12 18 C 10.8 16.5 7.6 13.4 7.6 10.6 A 4.4 4.4 0 0 1 16.4 10.6 C 16.4 13.4 13.2 16.5 12 18 Z M 13.5 10.6 A 1.5 1.5 0 1 0 10.5 10.6 A 1.5 1.5 0 1 0 13.5 10.6 Z M 3 8 L 3 3 L 8 3 L 8 4.6 L 4.6 4.6 L 4.6 8 Z M 16 3 L 21 3 L 21 8 L 19.4 8 L 19.4 4.6 L 16 4.6 Z M 3 16 L 4.6 16 L 4.6 19.4 L 8 19.4 L 8 21 L 3 21 Z M 21 16 L 21 21 L 16 21 L 16 19.4 L 19.4 19.4 L 19.4 16 Z" }
    })
    readonly property var missing: ({ path: "M 17 12 A 5 5 0 1 1 7 12 A 5 5 0 1 1 17 12 Z" })

    function drawing(name: string): var {
        return drawings[name] || missing;
    }

    // Stroke width in the 24-point box for a font weight.
    function strokeWidth(weight: int): real {
        if (weight <= Font.Light)
            return 1.3;
        if (weight <= Font.Normal)
            return 1.7;
        if (weight <= Font.Medium)
            return 1.9;
        if (weight <= Font.DemiBold)
            return 2.2;
        if (weight <= Font.Bold)
            return 2.5;
        return 3.0;
    }
}
