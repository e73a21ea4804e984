# The shared map: projection and tile arithmetic, the drawing item and its QML wrapper.
list(APPEND DESIGN_SOURCES
    map/MapGeometry.cpp map/MapGeometry.h
    map/MapSurface.cpp map/MapSurface.h
)
list(APPEND DESIGN_QML
    map/qml/QMMapView.qml
)
# The generated QML type registrations include the headers by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
