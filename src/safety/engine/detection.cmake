# Fall detection and ride recognition, the ride log and the speedometer: append to SAFETY_SOURCES,
# SAFETY_QML, SAFETY_RESOURCES, SAFETY_LIBRARIES (paths relative to src/safety/).
list(APPEND SAFETY_SOURCES
    engine/GpsSpeedModel.cpp engine/GpsSpeedModel.h
    engine/RideLog.cpp engine/RideLog.h
    engine/RideRecognition.cpp engine/RideRecognition.h
    engine/RideRecord.h
)
list(APPEND SAFETY_QML
    qml/SpeedometerView.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
