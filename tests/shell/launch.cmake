# Tests of the launch animation (paths relative to tests/shell/).
quillmere_add_test(shell_launch_playback_test
    SOURCES launch/SplashPlaybackTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
quillmere_link_qml_modules(shell_launch_playback_test MODULES quillmere_shell quillmere_design)

quillmere_add_test(shell_launch_scene_test
    SOURCES launch/SplashSceneTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)

quillmere_add_test(shell_launch_drawing_test
    SOURCES launch/SplashDrawingTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)

quillmere_add_test(shell_launch_canvas_test
    SOURCES launch/SplashCanvasTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
