# The update announcement, its model and the update-required screen: append to SHELL_SOURCES,
# SHELL_QML (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    update/UpdateNotice.cpp update/UpdateNotice.h
    update/UpdateNoticeViewModel.cpp update/UpdateNoticeViewModel.h
)
list(APPEND SHELL_QML
    update/qml/UpdateRequiredView.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
