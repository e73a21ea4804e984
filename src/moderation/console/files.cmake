# The moderation console: the report queue, the report detail and the administrator's user tools
# (paths relative to src/moderation/).
list(APPEND MODERATION_SOURCES
    console/AdminContentReport.cpp console/AdminContentReport.h
    console/AdminRepository.cpp console/AdminRepository.h
    console/AdminUserListModel.cpp console/AdminUserListModel.h
    console/AdminViewModel.cpp console/AdminViewModel.h
    console/ModerationError.cpp console/ModerationError.h
    console/ReportedContentModel.cpp console/ReportedContentModel.h
)
list(APPEND MODERATION_QML
    console/qml/AdminView.qml
    console/qml/ModerationAuthorLabel.qml
    console/qml/ModerationBodyText.qml
    console/qml/ModerationCaption.qml
    console/qml/ModerationHeader.qml
    console/qml/ModerationLink.qml
    console/qml/ReportedContentDetailView.qml
    console/qml/ReportedVideo.qml
)
# The English texts of the console's labels; German devices show the keys, which are German text.
list(APPEND MODERATION_TRANSLATIONS
    console/i18n/moderation_console_en.ts
)
include_directories(${CMAKE_CURRENT_LIST_DIR})
