# Tests of the control components.
quillmere_add_test(design_toast_timer_test
    SOURCES ToastTimerTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_toast_timer_test MODULES quillmere_design)

quillmere_add_test(design_controls_test
    SOURCES ControlsTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_controls_test MODULES quillmere_design)

# Which taps the shield holds back after a change under the finger.
quillmere_add_test(design_tap_shield_test
    SOURCES TapShieldTest.cpp
    LIBRARIES quillmere_design)

# Every QML file of the app against what Qt 6.4 refuses to build in a bound file (reads src/).
quillmere_add_test(design_qml_component_behavior_test
    SOURCES QmlComponentBehaviorTest.cpp
    LIBRARIES quillmere_design)

quillmere_add_test(design_cover_test
    SOURCES CoverTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_cover_test MODULES quillmere_design)

# Every popup, drawer and menu of the app built on the design's bases that keep their taps (reads src/).
quillmere_add_test(design_popup_bases_test
    SOURCES PopupBasesTest.cpp
    LIBRARIES quillmere_design)

# Every QML file of the app against text drawn in the error fill colour (reads src/).
quillmere_add_test(design_error_text_colour_test
    SOURCES ErrorTextColourTest.cpp
    LIBRARIES quillmere_design)

quillmere_add_test(design_text_limit_test
    SOURCES TextLimitTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_text_limit_test MODULES quillmere_design)

# The screens' types that Loaders take by address, loaded on Qt's loader thread and handed over.
quillmere_add_test(design_screen_types_test
    SOURCES ScreenTypesTest.cpp
    LIBRARIES quillmere_design)
