# Likes: the persistent like outbox, the classification of failed like calls, and the sending of
# like wishes with retries (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    likes/FeedLikes.cpp
    likes/FeedLikes.h
    likes/LikeFailure.cpp
    likes/LikeFailure.h
    likes/LikeIntent.cpp
    likes/LikeIntent.h
    likes/LikeOutbox.cpp
    likes/LikeOutbox.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
