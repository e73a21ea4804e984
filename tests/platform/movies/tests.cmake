# Tests of the movie library's loading; the composer's and the video host's tests drive its work.
quillmere_add_test(tst_movie_codec_library SOURCES movies/tst_movie_codec_library.cpp LIBRARIES quillmere_platform_testing)
