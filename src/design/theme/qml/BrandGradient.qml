import QtQuick
import Quillmere.Design

// The palette's brand gradient, leading to trailing: `gradient: BrandGradient {}`.
Gradient {
    orientation: Gradient.Horizontal

    GradientStop { position: 0; color: AppColor.brandGradientStart }
    GradientStop { position: 1; color: AppColor.brandGradientEnd }
}
