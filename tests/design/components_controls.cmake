# Tests of the control components.
quillmere_add_test(design_toast_timer_test
    SOURCES ToastTimerTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_toast_timer_test MODULES quillmere_design)

quillmere_add_test(design_controls_test
    SOURCES ControlsTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_controls_test MODULES quillmere_design)
