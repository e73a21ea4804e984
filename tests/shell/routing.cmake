# Tests of the application delegate and notification routing (paths relative to tests/shell/).
quillmere_add_test(shell_notification_routing_test
    SOURCES routing/AppDelegateRoutingTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_app_delegate_test
    SOURCES routing/AppDelegateLifecycleTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_local_push_delivery_test
    SOURCES routing/LocalPushDeliveryTest.cpp
    LIBRARIES quillmere_shell quillmere_safety quillmere_platform_testing)
