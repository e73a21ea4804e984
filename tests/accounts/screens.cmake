# Tests of this part of the accounts module (paths relative to tests/accounts/).
quillmere_add_test(accounts_screen_forms_test
    SOURCES ScreenFormsTest.cpp AccountFixtures.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_add_test(accounts_screens_qml_test
    SOURCES AccountScreensQmlTest.cpp AccountFixtures.cpp ScreenDriver.cpp ScreenDriver.h
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_link_qml_modules(accounts_screens_qml_test MODULES quillmere_design quillmere_accounts)
