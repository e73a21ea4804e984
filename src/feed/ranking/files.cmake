# The ranked lists of the feed: visibility, scores, author spreading with discovery places, and the
# stable order of placed items (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    ranking/FeedAudience.h
    ranking/FeedDiversity.cpp
    ranking/FeedDiversity.h
    ranking/FeedItemKeys.h
    ranking/FeedRanking.cpp
    ranking/FeedRanking.h
    ranking/FeedScores.cpp
    ranking/FeedScores.h
    ranking/ModeratorHiding.cpp
    ranking/ModeratorHiding.h
    ranking/RankedItems.h
    ranking/RankedOrder.cpp
    ranking/RankedOrder.h
    ranking/TextNumbers.cpp
    ranking/TextNumbers.h
    ranking/UniformSource.cpp
    ranking/UniformSource.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
