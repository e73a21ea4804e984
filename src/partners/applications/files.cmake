# The partner applications of outside apps and the server key shown once (paths relative to
# src/partners/).
list(APPEND PARTNERS_SOURCES
    applications/OneTimeKey.cpp applications/OneTimeKey.h
    applications/PartnerApplication.cpp applications/PartnerApplication.h
    applications/PartnerApplicationsModel.cpp applications/PartnerApplicationsModel.h
)
