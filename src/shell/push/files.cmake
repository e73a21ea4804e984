# The push device registration, its readiness card, the session's hooks into it and the embedded
# backend's answers to its functions: append to SHELL_SOURCES, SHELL_QML (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    push/LocalPushFunctions.cpp push/LocalPushFunctions.h
    push/PushDeviceRegistration.cpp push/PushDeviceRegistration.h
    push/PushSessionHooks.cpp push/PushSessionHooks.h
)
list(APPEND SHELL_QML
    push/qml/PushReadinessView.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
