# The server-function client and answer readers, the alarm sound, the hand-off to the offline relay
# and the ride monitor with its SOS alert (paths relative to src/safety/).
list(APPEND SAFETY_SOURCES
    engine/AlertRemoteStop.cpp engine/AlertRemoteStop.h
    engine/CountdownAudio.cpp engine/CountdownAudio.h
    engine/KeptAlert.cpp engine/KeptAlert.h
    engine/OfflineRelay.cpp engine/OfflineRelay.h
    engine/RideCheck.cpp engine/RideCheck.h
    engine/RideSafetyAlert.cpp
    engine/RideSafetyMonitor.cpp engine/RideSafetyMonitor.h
    engine/RunningRide.cpp engine/RunningRide.h
    engine/SafetyAnswerReaders.cpp engine/SafetyAnswerReaders.h
    engine/Settlement.h
    engine/SafetyNotificationRouter.cpp engine/SafetyNotificationRouter.h
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
