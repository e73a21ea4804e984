import QtQuick
import Quillmere.Design

// The alarm gradient, top to bottom into the signal colour.
Gradient {
    orientation: Gradient.Vertical

    GradientStop { position: 0; color: AppColor.signalGradientStart }
    GradientStop { position: 1; color: AppColor.signalGradientEnd }
}
