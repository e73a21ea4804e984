# The other clients of the backend: interfaces and the embedded local implementations.
target_sources(quillmere_platform PRIVATE
    backend/Auth.h
    backend/FileStorage.h
    backend/Functions.h
    backend/GoogleSignIn.h
    backend/Messaging.h
    backend/RemoteConfig.h
    backend/local/AccessTable.cpp backend/local/AccessTable.h
    backend/local/AccountErasure.cpp backend/local/AccountErasure.h
    backend/local/AccountStore.cpp backend/local/AccountStore.h
    backend/local/BackendConfiguration.cpp backend/local/BackendConfiguration.h
    backend/local/CallableValue.cpp backend/local/CallableValue.h
    backend/local/DataFolder.cpp backend/local/DataFolder.h
    backend/local/FunctionRefusal.cpp backend/local/FunctionRefusal.h
    backend/local/GoogleTokenRegistry.cpp backend/local/GoogleTokenRegistry.h
    backend/local/InjectedFailures.cpp backend/local/InjectedFailures.h
    backend/local/JsonFile.cpp backend/local/JsonFile.h
    backend/local/LocalAuth.cpp backend/local/LocalAuth.h
    backend/local/LocalBackend.cpp backend/local/LocalBackend.h
    backend/local/LocalDocumentServer.cpp backend/local/LocalDocumentServer.h
    backend/local/LocalFileStorage.cpp backend/local/LocalFileStorage.h
    backend/local/LocalFunctions.cpp backend/local/LocalFunctions.h
    backend/local/LocalGoogleSignIn.cpp backend/local/LocalGoogleSignIn.h
    backend/local/LocalMessaging.cpp backend/local/LocalMessaging.h
    backend/local/LocalPushService.cpp backend/local/LocalPushService.h
    backend/local/LocalRemoteConfig.cpp backend/local/LocalRemoteConfig.h
    backend/local/LoopbackHttpListener.cpp backend/local/LoopbackHttpListener.h
    backend/local/PasswordHash.cpp backend/local/PasswordHash.h
    backend/local/RandomText.cpp backend/local/RandomText.h
    backend/local/RuledDocumentDatabase.cpp backend/local/RuledDocumentDatabase.h
    backend/local/RuledFileStorage.cpp backend/local/RuledFileStorage.h
    backend/local/WrittenTime.cpp backend/local/WrittenTime.h
)
target_link_libraries(quillmere_platform PUBLIC OpenSSL::Crypto)
# Only the loopback document server speaks HTTP; its header does not show it.
target_link_libraries(quillmere_platform PRIVATE Qt6::HttpServer)

# Kept out of unity batches (docs/ci.md): its formatVersion has the name of another source's.
set_source_files_properties(backend/local/AccountStore.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
