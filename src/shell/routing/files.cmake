# The application delegate and the reading and addressing of pushes (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    routing/AppDelegate.cpp routing/AppDelegate.h
    routing/DelegateNeighbours.cpp routing/DelegateNeighbours.h
    routing/PushPayload.cpp routing/PushPayload.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
