# The screens (paths relative to src/partners/).
list(APPEND PARTNERS_QML
    qml/CommunityToolsView.qml
    qml/OneTimeKeyAlert.qml
    qml/PartnerApplicationCard.qml
    qml/PartnerApplicationsView.qml
    qml/SafetyAdminPanels.qml
)
