# Tests of the image cache and the cached image item, against a loopback HTTP server.
quillmere_add_test(tst_imagecache SOURCES tst_imagecache.cpp tst_imagecache_server.h
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_add_test(tst_imagecache_view SOURCES tst_imagecache_view.cpp tst_imagecache_server.h
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(tst_imagecache_view MODULES quillmere_design)
