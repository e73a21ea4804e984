# The activity summary of the feed header's bell and its per-rider baseline (paths relative to
# src/feed/).
list(APPEND FEED_SOURCES
    activity/ActivityBaseline.cpp
    activity/ActivityBaseline.h
    activity/ActivitySummary.cpp
    activity/ActivitySummary.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
