pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The picture of a group, which has none of its own: three riders on the brand gradient.
Rectangle {
    width: 50
    height: 50
    radius: 25
    gradient: BrandGradient {}

    QMSymbol {
        anchors.centerIn: parent
        name: "person.3.fill"
        size: QMFont.title3
        color: AppColor.onBrand
    }
}
