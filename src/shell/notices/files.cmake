# The desktop's list of delivered notifications, where the rider sees and taps them: the pushes it
# shows, its model and its bar and panel (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    notices/DeliveredNotifications.cpp notices/DeliveredNotifications.h
    notices/EndedIncidentNotices.cpp notices/EndedIncidentNotices.h
    notices/PushNotices.cpp notices/PushNotices.h)
list(APPEND SHELL_QML
    notices/qml/NotificationBar.qml
    notices/qml/NotificationCentre.qml)
include_directories(${CMAKE_CURRENT_LIST_DIR})
