# Feedback: the record, the repository of the three feedback functions, the tab's model and screen,
# and the embedded backend's answers (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    feedback/FeedbackApiError.cpp feedback/FeedbackApiError.h
    feedback/FeedbackEntry.cpp feedback/FeedbackEntry.h
    feedback/FeedbackRepository.cpp feedback/FeedbackRepository.h
    feedback/FeedbackViewModel.cpp feedback/FeedbackViewModel.h
    feedback/FeedbackWrittenFields.cpp feedback/FeedbackWrittenFields.h
    feedback/LocalFeedbackFunctions.cpp feedback/LocalFeedbackFunctions.h)
list(APPEND SHELL_QML
    feedback/qml/FeedbackInboxCard.qml
    feedback/qml/FeedbackView.qml)
list(APPEND SHELL_TRANSLATIONS
    feedback/i18n/shell_feedback_de.ts
    feedback/i18n/shell_feedback_en.ts)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
