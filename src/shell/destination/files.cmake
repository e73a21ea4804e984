# The screen of one linked post or short video, with its own feed state (paths relative to
# src/shell/).
list(APPEND SHELL_SOURCES
    destination/ContentDestination.cpp destination/ContentDestination.h)
list(APPEND SHELL_QML
    destination/qml/ContentDestinationView.qml)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
