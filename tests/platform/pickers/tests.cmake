# Tests of the platform's photo picker (paths relative to tests/platform/).
quillmere_add_test(photo_picker_test SOURCES pickers/PhotoPickerTest.cpp LIBRARIES quillmere_pickers quillmere_platform_testing)
