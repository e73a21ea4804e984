# Content links: the router that carries shared links and notification taps to the feed, and the
# notice about an outside address the system could not open (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    links/ContentLinkRouter.cpp links/ContentLinkRouter.h
    links/LinkedContent.h
    links/UnopenedLinkNotice.cpp links/UnopenedLinkNotice.h)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
