import QtQuick
import Quillmere.Design

// White (dark: the palette's surface) into the screen background, top to bottom.
Gradient {
    orientation: Gradient.Vertical

    GradientStop { position: 0; color: AppColor.heroGradientStart }
    GradientStop { position: 1; color: AppColor.heroGradientEnd }
}
