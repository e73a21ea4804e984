# Tests of the server-function client, the alarm sound, the ride monitor and the SOS alert (paths
# relative to tests/safety/). The tests include the engine's headers by their bare file names.
include_directories(${PROJECT_SOURCE_DIR}/src/safety/engine)
quillmere_add_test(tst_safety_view_model SOURCES tst_safety_view_model.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_countdown_audio SOURCES tst_countdown_audio.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_sos_alert SOURCES tst_sos_alert.cpp MonitorFixture.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_ride_monitor SOURCES tst_ride_monitor.cpp MonitorFixture.h LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_kept_alert SOURCES tst_kept_alert.cpp LIBRARIES quillmere_safety quillmere_platform_testing)
