# Tests of the upload pictures' JPEG downscale.
quillmere_add_test(tst_jpeg_downscale SOURCES tst_jpeg_downscale.cpp LIBRARIES quillmere_design quillmere_platform_testing)
