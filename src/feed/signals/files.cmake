# Interest signals: the per-rider interest values and seen list in the user defaults, and the
# signals that change them (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    signals/InterestSignals.cpp
    signals/InterestSignals.h
    signals/InterestStore.cpp
    signals/InterestStore.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
