# The feed repository: reading, writing and its errors (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    data/repository/FeedBackend.cpp
    data/repository/FeedBackend.h
    data/repository/FeedCursor.h
    data/repository/FeedRepository.h
    data/repository/FeedRepositoryError.cpp
    data/repository/FeedRepositoryError.h
    data/repository/FeedRepositoryReading.cpp
    data/repository/FeedRepositoryWriting.cpp)
include_directories(${CMAKE_CURRENT_LIST_DIR}/repository)
# The embedded backend's answers to the feed's server functions.
list(APPEND FEED_SOURCES
    data/localserver/ItemAuthorBlocks.cpp
    data/localserver/ItemAuthorBlocks.h
    data/localserver/LocalFeedErasure.cpp
    data/localserver/LocalFeedErasure.h
    data/localserver/LocalFeedFunctions.cpp
    data/localserver/LocalFeedFunctions.h
    data/localserver/LocalFeedSearch.cpp
    data/localserver/LocalFeedSearch.h
    data/localserver/LocalLinkPreview.cpp
    data/localserver/LocalLinkPreview.h)
include_directories(${CMAKE_CURRENT_LIST_DIR}/localserver)
