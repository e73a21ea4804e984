# Tests of the stories: the record, the repository's requests, the store, the viewer, the strip and
# the embedded backend's story functions (paths relative to tests/media/).
set(STORY_TEST_LIBRARIES quillmere_media quillmere_platform_testing)
quillmere_add_test(tst_ride_story SOURCES stories/tst_ride_story.cpp LIBRARIES ${STORY_TEST_LIBRARIES})
foreach(name StoryRepository StoryStore StoryViewer StoryRail LocalStoryFunctions)
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" snake ${name})
    string(TOLOWER ${snake} snake)
    quillmere_add_test(${snake}_test
        SOURCES stories/${name}Test.cpp stories/StoryFixtures.cpp stories/StoryFixtures.h
        LIBRARIES ${STORY_TEST_LIBRARIES})
endforeach()
# The store takes its pictures through the platform's photo picker, whose double the test sets.
target_link_libraries(story_store_test PUBLIC quillmere_pickers)
