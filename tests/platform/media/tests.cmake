# Tests of the reading of shared libraries' needs and of loading a plug-in's libraries ahead of it.
quillmere_add_test(tst_shared_library_needs SOURCES media/tst_shared_library_needs.cpp LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_plugin_library_preloader SOURCES media/tst_plugin_library_preloader.cpp
                   LIBRARIES quillmere_platform_testing Qt6::Multimedia)
