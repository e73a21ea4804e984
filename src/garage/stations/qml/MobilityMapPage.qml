pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Garage
import Quillmere.Safety

// The stations map as a page of its own, titled "In deiner Nähe", with the way back.
SafetyPage {
    id: root

    // Starts a search as soon as the page is shown (the screen pictures use it).
    property bool searchesOnShow: false

    title: Texts.featureText("In deiner Nähe", "Nearby")
    canGoBack: true

    MobilityMapView {
        width: parent.width
        searchesOnShow: root.searchesOnShow
    }
}
