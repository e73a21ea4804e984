# The feed state: loading and paging, item actions, uploads and the processing watch, and the
# follow and block graph it needs (paths relative to src/feed/).
list(APPEND FEED_SOURCES
    state/ComposerServices.cpp
    state/ComposerServices.h
    state/FeedViewModel.cpp
    state/FeedViewModel.h
    state/FeedViewModelActions.cpp
    state/FeedViewModelLoading.cpp
    state/FeedViewModelUploads.cpp
    state/SocialRepository.cpp
    state/SocialRepository.h
    state/UploadState.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
