# The community tools: display name, blocked profiles and community badges (paths relative to
# src/partners/).
list(APPEND PARTNERS_SOURCES
    community/CommunityToolsModel.cpp community/CommunityToolsModel.h
)
