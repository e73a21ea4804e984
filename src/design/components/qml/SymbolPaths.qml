pragma Singleton
import QtQuick

// The drawings of the named symbols, as SVG paths in a 24 × 24 box. `fill` marks symbols drawn as a
// solid shape; `cut` is a mark drawn over a filled shape in the colour behind it.
QtObject {
    readonly property var drawings: ({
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
        "doc.text": { path: "M 6 3 L 14 3 L 19 8 L 19 21 L 6 21 Z M 14 3 L 14 8 L 19 8 M 9 12 L 16 12 M 9 16 L 16 16" },
        "lock": { path: "M 5 11 L 19 11 L 19 21 L 5 21 Z M 8 11 L 8 7.5 C 8 2.5 16 2.5 16 7.5 L 16 11" },
        "person": { path: "M 16 8 A 4 4 0 1 1 8 8 A 4 4 0 1 1 16 8 Z M 4 21 C 4 14 20 14 20 21" },
        "shield": { path: "M 12 3 L 20 6 L 20 12 C 20 16.5 16.5 19.5 12 21 C 7.5 19.5 4 16.5 4 12 L 4 6 Z" }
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
