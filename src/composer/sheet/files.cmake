# The composer sheet, its caption rules, the picked movie and its preview, and the hand-over to the
# feed: append to COMPOSER_SOURCES and COMPOSER_QML (paths relative to src/composer/).
list(APPEND COMPOSER_SOURCES
    sheet/ComposerKind.cpp sheet/ComposerKind.h
    sheet/ComposerPublisher.cpp sheet/ComposerPublisher.h
    sheet/CreatePostSheet.cpp sheet/CreatePostSheet.h
    sheet/PickedVideo.cpp sheet/PickedVideo.h)
list(APPEND COMPOSER_QML
    sheet/qml/CreatePostSheetView.qml
    sheet/qml/PickedVideoPreview.qml)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
