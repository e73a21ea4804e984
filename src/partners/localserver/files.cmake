# The embedded backend's community, partner and enablement functions (paths relative to
# src/partners/).
list(APPEND PARTNERS_SOURCES
    localserver/LocalAdminRoles.cpp localserver/LocalAdminRoles.h
    localserver/LocalCommunityFunctions.cpp localserver/LocalCommunityFunctions.h
    localserver/LocalPartnerFunctions.cpp localserver/LocalPartnerFunctions.h
)
