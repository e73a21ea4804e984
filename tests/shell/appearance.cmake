# Tests of the appearance modifier (paths relative to tests/shell/).
quillmere_add_test(shell_appearance_test
    SOURCES appearance/AppearanceModifierTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_link_qml_modules(shell_appearance_test MODULES quillmere_design quillmere_accounts quillmere_safety quillmere_shell)
