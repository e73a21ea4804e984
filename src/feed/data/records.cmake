# The feed's records: posts, short videos, feed items, comments, stickers and the upload status
# list (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    data/records/BunnyUploadCredentials.h
    data/records/Comment.cpp
    data/records/Comment.h
    data/records/CommentSticker.cpp
    data/records/CommentSticker.h
    data/records/FeedItem.cpp
    data/records/FeedItem.h
    data/records/FeedWrittenFields.cpp
    data/records/FeedWrittenFields.h
    data/records/Post.cpp
    data/records/Post.h
    data/records/RecordFields.cpp
    data/records/RecordFields.h
    data/records/ShortVideo.cpp
    data/records/ShortVideo.h
    data/records/VideoUploadStatus.cpp
    data/records/VideoUploadStatus.h)
include_directories(${CMAKE_CURRENT_LIST_DIR}/records)
