# Content links: the router that carries shared links and notification taps to the feed (paths
# relative to src/shell/).
list(APPEND SHELL_SOURCES
    links/ContentLinkRouter.cpp links/ContentLinkRouter.h
    links/LinkedContent.h)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
