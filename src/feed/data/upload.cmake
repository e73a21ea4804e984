# Uploads of short videos and posts: caption rules, the uploader slot and the repository's upload
# operations (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    data/upload/CaptionRules.cpp
    data/upload/CaptionRules.h
    data/upload/FeedRepositoryUpload.cpp
    data/upload/ShortVideoUploader.cpp
    data/upload/ShortVideoUploader.h)
include_directories(${CMAKE_CURRENT_LIST_DIR}/upload)
