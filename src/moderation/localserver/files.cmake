# The embedded backend's server functions of content reports and moderation (paths relative to
# src/moderation/).
list(APPEND MODERATION_SOURCES
    localserver/LocalModerationFunctions.cpp localserver/LocalModerationFunctions.h
    localserver/ModeratorRole.cpp localserver/ModeratorRole.h
)
