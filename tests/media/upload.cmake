# Tests of the short-video upload: the transfer table, the background uploader on a test session,
# and the whole path against the embedded backend's video host over real sockets.
quillmere_add_test(media_transfer_table_test
    SOURCES TransferTableTest.cpp
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(media_http_file_upload_test
    SOURCES HttpFileUploadTest.cpp
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(media_background_uploader_test
    SOURCES BackgroundUploaderTest.cpp UploadFailures.h
    LIBRARIES quillmere_media quillmere_platform_testing)
quillmere_add_test(media_video_upload_test
    SOURCES VideoUploadTest.cpp UploadFailures.h UploadTestBed.cpp TestClip.cpp
    LIBRARIES quillmere_media quillmere_platform_testing Qt6::HttpServer PkgConfig::FFMPEG)
