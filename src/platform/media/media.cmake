# Video playback: the interface, the Qt Multimedia implementation with its backend choice and the
# loading of its plug-in's libraries ahead of it, and the test double; and the decoding of raster
# pictures within an allocation limit.
target_sources(quillmere_platform PRIVATE
    media/AudioOutputs.cpp media/AudioOutputs.h
    media/DecoderThreads.cpp media/DecoderThreads.h
    media/HandOverSlot.h
    media/LoopbackVideoAddress.cpp media/LoopbackVideoAddress.h
    media/MediaBackend.cpp media/MediaBackend.h
    media/PlayerMemory.cpp media/PlayerMemory.h
    media/PluginLibraryPreloader.cpp media/PluginLibraryPreloader.h
    media/QtVideoPlayback.cpp media/QtVideoPlayback.h
    media/RasterImageDecoding.cpp media/RasterImageDecoding.h
    media/SharedLibraryNeeds.cpp media/SharedLibraryNeeds.h
    media/UnplayableVideoPlayback.cpp media/UnplayableVideoPlayback.h
    media/VideoPlayback.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/FakeVideoPlayback.cpp testing/FakeVideoPlayback.h
)
