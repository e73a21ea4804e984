# Tests of the document database and its embedded local implementation.
quillmere_add_test(tst_database_paths SOURCES database/tst_database_paths.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_queries SOURCES database/tst_database_queries.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_writes SOURCES database/tst_database_writes.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_listeners SOURCES database/tst_database_listeners.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_leveldb SOURCES database/tst_database_leveldb.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_damage SOURCES database/tst_database_damage.cpp database/DatabaseTestSupport.h
    LIBRARIES quillmere_platform_testing)
quillmere_add_test(tst_database_records SOURCES database/tst_database_records.cpp
    LIBRARIES quillmere_platform_testing)
