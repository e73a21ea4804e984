# The safety screens: their models (screens/) and QML files (qml/) (paths relative to src/safety/).
list(APPEND SAFETY_SOURCES
    screens/FallTest.cpp screens/FallTest.h
    screens/FallTestSession.cpp screens/FallTestSession.h
    screens/HubIncident.cpp screens/HubIncident.h
    screens/RideCheckTexts.cpp screens/RideCheckTexts.h
    screens/RideLogModel.cpp screens/RideLogModel.h
    screens/SafetyActions.cpp screens/SafetyActions.h
    screens/SafetyRules.cpp screens/SafetyRules.h
    screens/SafetyStatusPoller.cpp screens/SafetyStatusPoller.h
    screens/SosHoldController.cpp screens/SosHoldController.h
    screens/SosTexts.cpp screens/SosTexts.h
)
list(APPEND SAFETY_QML
    qml/CaretakerStatusView.qml
    qml/FallTestCard.qml
    qml/LegalLinks.qml
    qml/RideCheckPanel.qml
    qml/RideLogView.qml
    qml/RideStatusCard.qml
    qml/SafetyCheckLine.qml
    qml/SafetyConfirmDialog.qml
    qml/SafetyControlView.qml
    qml/SafetyIncidentStatus.qml
    qml/SafetyPage.qml
    qml/SafetyPassView.qml
    qml/SafetyPrimaryStyle.qml
    qml/SafetyRideView.qml
    qml/SafetySOSCard.qml
    qml/SafetySwitch.qml
    qml/SafetyView.qml
    qml/SafetyViewSlot.qml
    qml/SosCountdownOverlay.qml
    qml/SosHoldButton.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})

# Kept out of unity batches (docs/ci.md): it defines an isTrue helper, as other sources of the library do.
set_source_files_properties(screens/RideCheckTexts.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
