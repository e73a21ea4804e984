# Tests of the linked content's screen (paths relative to tests/shell/); it reuses the feed tests'
# fixtures for riders and feed documents.
quillmere_add_test(shell_content_destination_test
    SOURCES destination/ContentDestinationTest.cpp ${PROJECT_SOURCE_DIR}/tests/feed/FeedFixtures.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
target_include_directories(shell_content_destination_test PRIVATE
    ${PROJECT_SOURCE_DIR}/src/shell/destination ${PROJECT_SOURCE_DIR}/tests/feed)
