# The movie player of the screens that show one movie: append to DESIGN_SOURCES (paths relative to src/design/).
list(APPEND DESIGN_SOURCES
    media/MoviePlayer.cpp media/MoviePlayer.h
)
# The generated QML type registrations include the headers by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
