# Tests of the desktop's list of delivered notifications (paths relative to tests/shell/).
quillmere_add_test(shell_delivered_notifications_test
    SOURCES notices/DeliveredNotificationsTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_notification_centre_qml_test
    SOURCES notices/NotificationCentreQmlTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(shell_notification_centre_qml_test MODULES quillmere_design quillmere_shell)
