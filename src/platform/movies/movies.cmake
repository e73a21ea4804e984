# Movies: probing, transcoding and first-frame pictures through FFmpeg, in a library of their own
# (quillmere_movie_codec) that the platform opens the first time a movie is read or written, so
# that FFmpeg's libraries stay out of every start. The composer and the video host reach it through
# MovieCodecLibrary.
add_library(quillmere_movie_codec MODULE
    movies/MovieCodec.h
    movies/codec/FFmpegFirstFrame.cpp
    movies/codec/FFmpegMovies.h
    movies/codec/FFmpegTranscode.cpp
    movies/codec/MovieCodecEntry.cpp)
quillmere_target_defaults(quillmere_movie_codec)
quillmere_unity_build(quillmere_movie_codec)
target_include_directories(quillmere_movie_codec PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quillmere_movie_codec PRIVATE Qt6::Core Qt6::Gui PkgConfig::MOVIE_FFMPEG)

target_sources(quillmere_platform PRIVATE
    movies/MovieCodec.h
    movies/MovieCodecLibrary.cpp movies/MovieCodecLibrary.h)
# Only the loader knows where the build puts the library (kept off the other sources, whose compiler
# cache entries would otherwise differ between build folders).
set_source_files_properties(movies/MovieCodecLibrary.cpp PROPERTIES COMPILE_DEFINITIONS
    "QUILLMERE_MOVIE_CODEC_FILE=\"$<TARGET_FILE_NAME:quillmere_movie_codec>\";QUILLMERE_MOVIE_CODEC_PATH=\"$<TARGET_FILE:quillmere_movie_codec>\"")
# Whatever builds on the platform (the app, the tests, the tools) finds the library built.
add_dependencies(quillmere_platform quillmere_movie_codec)
