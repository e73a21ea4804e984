# Tests of the safety status model and of received alerts (paths relative to tests/safety/).
quillmere_add_test(tst_safety_status SOURCES tst_safety_status.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_received_safety_alert SOURCES tst_received_safety_alert.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
