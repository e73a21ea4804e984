# Movies through the platform's movie library: probing, the one-pass transcode, compression for
# upload, the editor's rendering and its colour filters, the movie a preview player can draw, and
# running such work off the UI thread: append to COMPOSER_SOURCES (paths relative to src/composer/).
list(APPEND COMPOSER_SOURCES
    video/MovieTranscoder.cpp video/MovieTranscoder.h
    video/MovieWork.cpp video/MovieWork.h
    video/PendingEditRenderer.cpp video/PendingEditRenderer.h
    video/PreviewMovie.cpp video/PreviewMovie.h
    video/VideoEditor.cpp video/VideoEditor.h
    video/VideoFilter.cpp video/VideoFilter.h
    video/VideoPreparation.cpp video/VideoPreparation.h)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
