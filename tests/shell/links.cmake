# Tests of content links (paths relative to tests/shell/).
quillmere_add_test(shell_content_links_test
    SOURCES links/ContentLinkRouterTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_add_test(shell_shared_singletons_test
    SOURCES links/SharedSingletonsTest.cpp
    LIBRARIES quillmere_shell quillmere_safety quillmere_platform_testing)
quillmere_link_qml_modules(shell_shared_singletons_test MODULES quillmere_shell quillmere_safety quillmere_accounts quillmere_design)
quillmere_add_test(shell_unopened_link_test
    SOURCES links/UnopenedLinkNoticeTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
