# The phone's position, motion and sound: interfaces, the Qt implementations and the test doubles.
target_sources(quillmere_platform PRIVATE
    sensors/AlarmPlayer.h
    sensors/AudioSession.h
    sensors/DesktopAudioSession.h
    sensors/LocationFix.cpp sensors/LocationFix.h
    sensors/LocationRecord.cpp sensors/LocationRecord.h
    sensors/LocationService.cpp sensors/LocationService.h
    sensors/MotionSample.h
    sensors/MotionService.cpp sensors/MotionService.h
    sensors/QtAlarmPlayer.cpp sensors/QtAlarmPlayer.h
    sensors/QtLocationService.cpp sensors/QtLocationService.h
    sensors/QtMotionService.cpp sensors/QtMotionService.h
    sensors/SensorsLog.cpp sensors/SensorsLog.h
)
target_link_libraries(quillmere_platform PUBLIC Qt6::Positioning Qt6::Sensors Qt6::Multimedia)

# The app's sounds, looked up as ":/sounds/<name>.<type>".
qt_add_resources(quillmere_platform quillmere_sounds
    PREFIX "/sounds"
    BASE "${PROJECT_SOURCE_DIR}/resources/sounds"
    FILES "${PROJECT_SOURCE_DIR}/resources/sounds/quillmere-alarm.wav"
)

# Recorded tracks and motion, and the doubles that replay them: the app replays a recorded ride on the
# desktop (--replay-track, --replay-motion) with them, so they come with the layer, not with the test
# doubles, which the app does not link. The position where the replay left the device is kept across
# restarts (KeptPosition).
target_sources(quillmere_platform PRIVATE
    sensors/KeptPosition.cpp sensors/KeptPosition.h
    sensors/LocationTrack.cpp sensors/LocationTrack.h
    sensors/MotionRecording.cpp sensors/MotionRecording.h
    sensors/RecordingFormat.cpp sensors/RecordingFormat.h
    testing/FakeLocationService.cpp testing/FakeLocationService.h
    testing/FakeMotionService.cpp testing/FakeMotionService.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/RecordingAlarmPlayer.cpp testing/RecordingAlarmPlayer.h
)
