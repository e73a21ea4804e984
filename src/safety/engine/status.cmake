# The safety status model with its device cache, and alerts received as an emergency contact with
# their sheet (paths relative to src/safety/).
list(APPEND SAFETY_SOURCES
    engine/ReceivedAlertMapLink.cpp engine/ReceivedAlertMapLink.h
    engine/ReceivedSafetyAlert.cpp engine/ReceivedSafetyAlert.h
    engine/ReceivedSafetyRouter.cpp engine/ReceivedSafetyRouter.h
    engine/SafetyStatusCache.cpp engine/SafetyStatusCache.h
    engine/SafetyStatusHandOff.cpp engine/SafetyStatusHandOff.h
    engine/SafetyRiderData.cpp engine/SafetyRiderData.h
    engine/SafetyStatusLabels.cpp engine/SafetyStatusLabels.h
    engine/SafetyViewModel.cpp engine/SafetyViewModel.h
    engine/SignedInRider.cpp engine/SignedInRider.h
)
list(APPEND SAFETY_QML
    qml/ReceivedSafetyAlertView.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})

# Kept out of unity batches (docs/ci.md): each defines an isTrue helper, as other sources of the library do.
set_source_files_properties(engine/SafetyViewModel.cpp engine/ReceivedSafetyAlert.cpp engine/SafetyStatusHandOff.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
