# Tests of the reading of shared libraries' needs and of loading a plug-in's libraries ahead of it.
quillmere_add_test(tst_shared_library_needs SOURCES media/tst_shared_library_needs.cpp LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_plugin_library_preloader SOURCES media/tst_plugin_library_preloader.cpp
                   LIBRARIES quillmere_platform_testing Qt6::Multimedia)
# Players where Qt has no usable media backend.
quillmere_add_test(tst_missing_media_backend SOURCES media/tst_missing_media_backend.cpp LIBRARIES quillmere_platform_testing)
set_property(TEST tst_missing_media_backend APPEND PROPERTY ENVIRONMENT "QT_MEDIA_BACKEND=missing")
# When the program starts again with glibc asking for huge pages for its mapped buffers.
quillmere_add_test(tst_player_memory SOURCES media/tst_player_memory.cpp LIBRARIES quillmere_platform)
# The newest value handed from one thread to another without either waiting.
quillmere_add_test(tst_hand_over_slot SOURCES media/tst_hand_over_slot.cpp LIBRARIES quillmere_platform)
