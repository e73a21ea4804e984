# Tests of fall detection and ride recognition, the ride log and the speedometer (paths relative to tests/safety/).
quillmere_add_test(tst_fall_detection SOURCES tst_fall_detection.cpp DetectorDrive.h
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_ride_recognition SOURCES tst_ride_recognition.cpp DetectorDrive.h
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_ride_log SOURCES tst_ride_log.cpp
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_gps_speed_model SOURCES tst_gps_speed_model.cpp
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_add_test(tst_speedometer_view SOURCES tst_speedometer_view.cpp
    LIBRARIES quillmere_safety quillmere_platform_testing)
quillmere_link_qml_modules(tst_speedometer_view MODULES quillmere_design quillmere_safety)
