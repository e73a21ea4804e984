# Tests of the help page (paths relative to tests/shell/).
quillmere_add_test(shell_help_test
    SOURCES help/HelpPageTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(shell_help_test MODULES quillmere_design quillmere_accounts quillmere_safety quillmere_shell)
