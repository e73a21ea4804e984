# Files of this part of the accounts module: append to ACCOUNTS_SOURCES, ACCOUNTS_QML, ACCOUNTS_RESOURCES (paths relative to src/accounts/).
list(APPEND ACCOUNTS_SOURCES
    session/AccountBackend.h
    session/AccountDeletionRefusal.h
    session/AuthRepository.cpp
    session/AuthRepository.h
    session/AuthRepositoryError.cpp
    session/AuthRepositoryError.h
    session/AuthRepositoryProfile.cpp
    session/AuthViewModel.cpp
    session/AuthViewModel.h
    session/AuthViewModelActions.cpp
    session/FcmTokenNotices.h
    session/LegalConsentRepository.cpp
    session/LegalConsentRepository.h
    session/LegalConsentState.cpp
    session/LegalConsentState.h
    session/LegalConsentViewModel.cpp
    session/LegalConsentViewModel.h
    session/SessionHooks.cpp
    session/SessionHooks.h
    session/User.cpp
    session/User.h
    session/UserWrittenFields.cpp
    session/UserWrittenFields.h
    session/UsernameAvailability.h
    session/UsernameRules.cpp
    session/UsernameRules.h)
include_directories(${CMAKE_CURRENT_LIST_DIR})
list(APPEND ACCOUNTS_SOURCES
    localserver/LocalAccountFunctions.cpp
    localserver/LocalAccountFunctions.h
    localserver/LocalLegalDocuments.cpp
    localserver/LocalLegalDocuments.h
    localserver/LocalLinkConsole.cpp
    localserver/LocalLinkConsole.h
    localserver/LocalMailbox.cpp
    localserver/LocalMailbox.h)
include_directories(${CMAKE_CURRENT_LIST_DIR}/../localserver)

# Kept out of unity batches (docs/ci.md): a helper of the same name as another source's (flag), and a using-directive that makes another source's userPath ambiguous.
set_source_files_properties(session/LegalConsentState.cpp session/AuthRepository.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
