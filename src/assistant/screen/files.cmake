# The assistant chat screen: its C++ helpers and QML files (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    screen/AiPhotoThumbnail.cpp screen/AiPhotoThumbnail.h
    screen/AiReadAloud.cpp screen/AiReadAloud.h
)
list(APPEND ASSISTANT_QML
    qml/AiChatHistoryList.qml
    qml/AiChatHistoryRow.qml
    qml/AiChatIntro.qml
    qml/AiChatView.qml
    qml/AiImageStrip.qml
    qml/AiMessageBubble.qml
    qml/AiToolbarButton.qml
)
# The generated QML type registrations name each header without its folder.
include_directories(${CMAKE_CURRENT_LIST_DIR})
