# Tests of the safety screens' models and of the safety functions on the local backend (paths
# relative to tests/safety/). The tests include the screens' headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/safety/screens)
quillmere_add_test(tst_safety_rules SOURCES tst_safety_rules.cpp EnglishPlatformTest.cpp EnglishPlatformTest.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_sos_texts SOURCES tst_sos_texts.cpp EnglishPlatformTest.cpp EnglishPlatformTest.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_sos_hold SOURCES tst_sos_hold.cpp EnglishPlatformTest.cpp EnglishPlatformTest.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_fall_test SOURCES tst_fall_test.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_local_safety_functions SOURCES tst_local_safety_functions.cpp LocalSafetyBackend.h
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_ride_log_view SOURCES tst_ride_log_view.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_ride_check_texts SOURCES tst_ride_check_texts.cpp EnglishPlatformTest.cpp EnglishPlatformTest.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_safety_end_to_end SOURCES tst_safety_end_to_end.cpp LocalSafetyBackend.h
    LIBRARIES quillmere_safety quillmere_platform_testing)
target_compile_definitions(tst_safety_end_to_end PRIVATE QUILLMERE_SAMPLES="${PROJECT_SOURCE_DIR}/tools/replay-detector/samples")
quillmere_add_test(tst_safety_actions SOURCES tst_safety_actions.cpp MonitorFixture.h
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_safety_hub_refresh SOURCES tst_safety_hub_refresh.cpp
    LIBRARIES quillmere_safety quillmere_platform_testing quillmere_screen_testing)
