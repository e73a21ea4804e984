# The other clients of the backend: interfaces and the embedded local implementations.
target_sources(quillmere_platform PRIVATE
    backend/Auth.h
    backend/FileStorage.h
    backend/Functions.h
    backend/GoogleSignIn.h
    backend/Messaging.h
    backend/RemoteConfig.h
)
