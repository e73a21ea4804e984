# Tests of the root view's decisions (paths relative to tests/shell/).
quillmere_add_test(shell_root_gate_test
    SOURCES RootGateTest.cpp
    LIBRARIES quillmere_shell)
quillmere_add_test(shell_root_view_model_test
    SOURCES RootViewModelTest.cpp ../accounts/AccountFixtures.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
target_include_directories(shell_root_view_model_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../accounts)
quillmere_add_test(shell_root_view_qml_test
    SOURCES RootViewQmlTest.cpp ../accounts/AccountFixtures.cpp
    LIBRARIES quillmere_app quillmere_platform_testing quillmere_screen_testing)
target_include_directories(shell_root_view_qml_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../accounts)
quillmere_link_qml_modules(shell_root_view_qml_test MODULES quillmere_design quillmere_accounts quillmere_safety quillmere_shell
    quillmere_feed_screens quillmere_app)
# The app's sheets and popups opened with a tap, over every screen module.
quillmere_add_test(shell_sheets_qml_test
    SOURCES SheetsQmlTest.cpp ../accounts/AccountFixtures.cpp
    LIBRARIES quillmere_app quillmere_platform_testing quillmere_screen_testing)
target_include_directories(shell_sheets_qml_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../accounts)
quillmere_link_qml_modules(shell_sheets_qml_test)
