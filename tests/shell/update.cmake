# Tests of the update notice (paths relative to tests/shell/).
quillmere_add_test(shell_update_notice_test
    SOURCES UpdateNoticeTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
