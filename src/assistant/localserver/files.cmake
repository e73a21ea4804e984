# The embedded backend's assistant functions (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    localserver/LocalAssistantFunctions.cpp localserver/LocalAssistantFunctions.h
)
