# Tests of this part of the design module.
quillmere_add_test(design_theme_test
    SOURCES ThemeTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_theme_test MODULES quillmere_design)
