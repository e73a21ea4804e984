# Movies through the platform's movie library: probing, the one-pass transcode, compression for
# upload, the editor's rendering and its colour filters, and running such work off the UI thread:
# append to COMPOSER_SOURCES (paths relative to src/composer/).
list(APPEND COMPOSER_SOURCES
    video/MovieTranscoder.cpp video/MovieTranscoder.h
    video/MovieWork.cpp video/MovieWork.h
    video/VideoEditor.cpp video/VideoEditor.h
    video/VideoFilter.cpp video/VideoFilter.h
    video/VideoPreparation.cpp video/VideoPreparation.h)
