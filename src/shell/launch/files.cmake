# The launch animation: the scene drawn frame by frame, its scenery, wordmark and moped, and the
# view that plays it (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    launch/SplashBackdrop.cpp launch/SplashBackdrop.h
    launch/SplashBackdropDrawing.cpp
    launch/SplashCanvas.cpp launch/SplashCanvas.h
    launch/SplashFramePainter.cpp launch/SplashFramePainter.h
    launch/SplashMetrics.cpp launch/SplashMetrics.h
    launch/SplashMoped.cpp launch/SplashMoped.h
    launch/SplashMopedBody.cpp
    launch/SplashMopedPose.h
    launch/SplashPaint.cpp launch/SplashPaint.h
    launch/SplashPalette.h
    launch/SplashPlayback.cpp launch/SplashPlayback.h
    launch/SplashRandom.h
    launch/SplashRenderer.cpp launch/SplashRenderer.h
    launch/SplashTimeline.cpp launch/SplashTimeline.h
    launch/SplashWordmark.cpp launch/SplashWordmark.h)
list(APPEND SHELL_QML
    launch/qml/SplashView.qml)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})

# Kept out of unity batches (docs/ci.md): their colour and easing helpers (cyan, volt, unit) have the names of other sources'.
set_source_files_properties(launch/SplashBackdropDrawing.cpp launch/SplashMetrics.cpp launch/SplashMoped.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
