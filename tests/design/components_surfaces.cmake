# Tests of the surface components.
quillmere_add_test(tst_username_label SOURCES tst_username_label.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_add_test(tst_design_surfaces SOURCES tst_design_surfaces.cpp tst_imagecache_server.h
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(tst_design_surfaces MODULES quillmere_design)
