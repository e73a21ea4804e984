# The one client of the assistant's server functions and its failures (paths relative to
# src/assistant/).
list(APPEND ASSISTANT_SOURCES
    client/AiApiError.cpp client/AiApiError.h
    client/AiRepository.cpp client/AiRepository.h
)
include_directories(${CMAKE_CURRENT_LIST_DIR})
