# Tests of the desktop's list of delivered notifications (paths relative to tests/shell/).
quillmere_add_test(shell_delivered_notifications_test
    SOURCES notices/DeliveredNotificationsTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
