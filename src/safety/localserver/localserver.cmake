# The safety functions of the embedded local backend (paths relative to src/safety/). Their mails
# go through the accounts' local mailbox.
list(APPEND SAFETY_SOURCES
    localserver/LocalSafetyErasure.cpp localserver/LocalSafetyErasure.h
    localserver/LocalSafetyFunctions.cpp localserver/LocalSafetyFunctions.h
    localserver/SafetyAdminSettings.cpp localserver/SafetyAdminSettings.h
    localserver/LastEndedAlert.cpp localserver/LastEndedAlert.h
    localserver/SafetyIncidentFunctions.cpp
    localserver/SafetyServer.h
)
list(APPEND SAFETY_LIBRARIES quillmere_accounts)
