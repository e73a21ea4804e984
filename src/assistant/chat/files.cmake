# The assistant chat's state: the view model and its lists (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    chat/AiAttachmentListModel.cpp chat/AiAttachmentListModel.h
    chat/AiChatHistoryModel.cpp chat/AiChatHistoryModel.h
    chat/AiChatViewModel.cpp chat/AiChatViewModel.h
    chat/AiMessageListModel.cpp chat/AiMessageListModel.h
)
# The generated QML type registrations name each header without its folder.
include_directories(${CMAKE_CURRENT_LIST_DIR})
