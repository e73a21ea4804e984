# The SOS administration's panels: partner apps and the enablement of the safety features (paths
# relative to src/partners/).
list(APPEND PARTNERS_SOURCES
    safetyadmin/SafetyAdminPanelsModel.cpp safetyadmin/SafetyAdminPanelsModel.h
)
