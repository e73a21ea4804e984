# Video playback: the interface, the Qt Multimedia implementation with its backend choice, and the
# test double.
target_sources(quillmere_platform PRIVATE
    media/MediaBackend.cpp media/MediaBackend.h
    media/QtVideoPlayback.cpp media/QtVideoPlayback.h
    media/VideoPlayback.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/FakeVideoPlayback.cpp testing/FakeVideoPlayback.h
)
