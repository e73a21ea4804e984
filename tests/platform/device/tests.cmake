# Tests of this part of the platform layer.
quillmere_add_test(tst_settings SOURCES device/tst_settings.cpp LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_devicelocale SOURCES device/tst_devicelocale.cpp LIBRARIES quillmere_platform_testing)
# The desktop locale is read from the environment; pinned so the test knows what to expect.
set_property(TEST tst_devicelocale APPEND PROPERTY ENVIRONMENT "LC_ALL=de_AT.UTF-8")
quillmere_add_test(tst_notifications SOURCES device/tst_notifications.cpp LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_clipboard SOURCES device/tst_clipboard.cpp LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_latest_state_writer SOURCES device/tst_latest_state_writer.cpp LIBRARIES quillmere_platform_testing)
