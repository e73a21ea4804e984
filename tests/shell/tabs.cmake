# Tests of the tab bar (paths relative to tests/shell/).
quillmere_add_test(shell_tab_bar_test
    SOURCES TabBarTest.cpp
    LIBRARIES quillmere_shell quillmere_composer_request quillmere_platform_testing)
quillmere_link_qml_modules(shell_tab_bar_test MODULES quillmere_design quillmere_accounts quillmere_safety quillmere_shell)
