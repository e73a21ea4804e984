# The document database: its interface and the embedded local implementation.
find_package(nlohmann_json REQUIRED GLOBAL)

target_sources(quillmere_platform PRIVATE
    backend/DocumentDatabase.h
    backend/database/CompiledQuery.cpp backend/database/CompiledQuery.h
    backend/database/CompiledQueryIndexes.cpp backend/database/CompiledQuerySelection.h
    backend/database/DatabaseError.h
    backend/database/DocumentCodec.cpp backend/database/DocumentCodec.h
    backend/database/DocumentPath.cpp backend/database/DocumentPath.h
    backend/database/DocumentRecordReader.cpp backend/database/DocumentRecordReader.h
    backend/database/DocumentStorage.h
    backend/database/DocumentValues.cpp backend/database/DocumentValues.h
    backend/database/DocumentWrites.cpp backend/database/DocumentWrites.h
    backend/database/FailureInjector.cpp backend/database/FailureInjector.h
    backend/database/FieldPaths.cpp backend/database/FieldPaths.h
    backend/database/IndexKeys.cpp backend/database/IndexKeys.h
    backend/database/LevelDbDocumentStorage.cpp backend/database/LevelDbDocumentStorage.h
    backend/database/LevelDbIndexes.cpp backend/database/LevelDbIndexes.h
    backend/database/LevelDbLog.cpp backend/database/LevelDbLog.h
    backend/database/LevelDbRecovery.cpp backend/database/LevelDbRecovery.h
    backend/database/ListenerRegistration.cpp backend/database/ListenerRegistration.h
    backend/database/LocalDocumentDatabase.cpp backend/database/LocalDocumentDatabase.h
    backend/database/MemoryDocumentStorage.cpp
    backend/database/Query.cpp backend/database/Query.h
    backend/database/SnapshotListeners.cpp backend/database/SnapshotListeners.h
    backend/database/Snapshots.cpp backend/database/Snapshots.h
    backend/database/WriteBatch.cpp backend/database/WriteBatch.h
)

target_link_libraries(quillmere_platform PUBLIC leveldb::leveldb)
target_link_libraries(quillmere_platform PRIVATE nlohmann_json::nlohmann_json)
