# The feed state: loading and paging, item actions, uploads and the processing watch (paths
# relative to src/feed/). The follow and block graph it reads and writes is quillmere_social's.
list(APPEND FEED_SOURCES
    state/ComposerServices.cpp
    state/ComposerServices.h
    state/FeedRiderData.cpp
    state/FeedRiderData.h
    state/FeedViewModel.cpp
    state/FeedViewModel.h
    state/FeedViewModelActions.cpp
    state/FeedViewModelLoading.cpp
    state/FeedViewModelUploads.cpp
    state/UploadState.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
