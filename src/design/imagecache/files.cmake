# The image cache (memory, disk folder, network) and the cached image item.
list(APPEND DESIGN_SOURCES
    imagecache/BackgroundWork.h
    imagecache/CachedAsyncImage.cpp imagecache/CachedAsyncImage.h
    imagecache/ImageCacheLimits.h
    imagecache/ImageCacheLog.h
    imagecache/ImageDecoding.cpp imagecache/ImageDecoding.h
    imagecache/ImageDiskStore.cpp imagecache/ImageDiskStore.h
    imagecache/ImageDownload.cpp imagecache/ImageDownload.h
    imagecache/ImageMemoryStore.cpp imagecache/ImageMemoryStore.h
    imagecache/QMImageCache.cpp imagecache/QMImageCache.h
)
# Awaiting a QNetworkReply.
list(APPEND DESIGN_LIBRARIES QCoro6::Network)
# The generated QML type registrations include the headers by their bare names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
