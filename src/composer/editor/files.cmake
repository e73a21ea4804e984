# The video editor's state and screen: append to COMPOSER_SOURCES and COMPOSER_QML (paths relative
# to src/composer/).
list(APPEND COMPOSER_SOURCES
    editor/VideoEditorModel.cpp editor/VideoEditorModel.h)
list(APPEND COMPOSER_QML
    editor/qml/EditorSlider.qml
    editor/qml/VideoEditorView.qml)
include_directories(${CMAKE_CURRENT_LIST_DIR})
