# Tests of the platform's photo picker (paths relative to tests/platform/).
quillmere_add_test(photo_picker_test SOURCES pickers/PhotoPickerTest.cpp LIBRARIES quillmere_pickers quillmere_platform_testing)
quillmere_add_test(file_picker_dialog_test SOURCES pickers/FilePickerDialogTest.cpp LIBRARIES quillmere_pickers quillmere_platform_testing Qt6::Quick)
quillmere_add_test(file_listing_test SOURCES pickers/FileListingTest.cpp LIBRARIES quillmere_pickers quillmere_platform_testing)
