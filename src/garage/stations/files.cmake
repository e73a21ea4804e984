# The stations search and its map screen.
list(APPEND GARAGE_SOURCES
    stations/MobilityStation.cpp stations/MobilityStation.h
    stations/MobilityViewModel.cpp stations/MobilityViewModel.h
)
list(APPEND GARAGE_QML
    stations/qml/MobilityMapPage.qml
    stations/qml/MobilityMapView.qml
    stations/qml/StationsMap.qml
)
