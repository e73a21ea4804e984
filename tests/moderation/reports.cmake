# Tests of the report memory and the collapsing wrapper (paths relative to tests/moderation/).
quillmere_add_test(moderation_report_visibility_test
    SOURCES ReportVisibilityTest.cpp
    LIBRARIES quillmere_moderation quillmere_platform_testing)
