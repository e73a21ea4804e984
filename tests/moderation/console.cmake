# Tests of the moderation console and the local moderation functions (paths relative to
# tests/moderation/).
quillmere_add_test(moderation_admin_report_test
    SOURCES AdminContentReportTest.cpp
    LIBRARIES quillmere_moderation quillmere_platform_testing)
quillmere_add_test(moderation_admin_repository_test
    SOURCES AdminRepositoryTest.cpp
    LIBRARIES quillmere_moderation quillmere_platform_testing)
quillmere_add_test(moderation_admin_view_model_test
    SOURCES AdminViewModelTest.cpp SlowQueryPlatform.cpp SlowQueryPlatform.h
    LIBRARIES quillmere_moderation quillmere_platform_testing)
quillmere_add_test(moderation_qml_test
    SOURCES ModerationQmlTest.cpp
    LIBRARIES quillmere_moderation quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(moderation_qml_test MODULES quillmere_design quillmere_accounts quillmere_moderation)
quillmere_add_test(moderation_local_functions_test
    SOURCES LocalModerationFunctionsTest.cpp
    LIBRARIES quillmere_moderation quillmere_platform_testing)
