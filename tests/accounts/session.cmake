# Tests of this part of the accounts module (paths relative to tests/accounts/).
quillmere_add_test(accounts_user_record_test
    SOURCES UserRecordTest.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_add_test(accounts_auth_repository_test
    SOURCES AuthRepositoryTest.cpp AccountFixtures.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_add_test(accounts_session_test
    SOURCES AuthViewModelTest.cpp AccountFixtures.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_add_test(accounts_legal_consent_test
    SOURCES LegalConsentTest.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_add_test(accounts_local_functions_test
    SOURCES LocalAccountFunctionsTest.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing Qt6::Network)
# The command that hands a mail's link to an app started without a terminal.
target_compile_definitions(accounts_local_functions_test PRIVATE
    QUILLMERE_OPEN_LINK_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/open-link")
quillmere_add_test(accounts_session_qml_test
    SOURCES SessionQmlTest.cpp
    LIBRARIES quillmere_accounts quillmere_platform_testing)
quillmere_link_qml_modules(accounts_session_qml_test MODULES quillmere_design quillmere_accounts)
