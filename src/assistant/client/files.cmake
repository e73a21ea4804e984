# The one client of the assistant's server functions, its records and failures, and the photo
# encoder (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    client/AiApiError.cpp client/AiApiError.h
    client/AiImageEncoder.cpp client/AiImageEncoder.h
    client/AiRecords.cpp client/AiRecords.h
    client/AiRepository.cpp client/AiRepository.h
)
include_directories(${CMAKE_CURRENT_LIST_DIR})
