# Tests of feedback: records, repository, the tab's model and the embedded backend's answers (paths
# relative to tests/shell/).
quillmere_add_test(shell_feedback_records_test
    SOURCES feedback/FeedbackRecordsTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_feedback_model_test
    SOURCES feedback/FeedbackViewModelTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_local_feedback_functions_test
    SOURCES feedback/LocalFeedbackFunctionsTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_feedback_screen_test
    SOURCES feedback/FeedbackScreenTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(shell_feedback_screen_test MODULES quillmere_design quillmere_accounts quillmere_safety quillmere_shell)
