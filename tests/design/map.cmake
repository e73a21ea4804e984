# The shared map's projection, tile addresses, region fit and clustering.
quillmere_add_test(tst_map_geometry SOURCES tst_map_geometry.cpp LIBRARIES quillmere_design)
quillmere_add_test(tst_map_surface SOURCES tst_map_surface.cpp LIBRARIES quillmere_design quillmere_platform_testing)
