# Tests of the entry reader, the search, the repository and the local repair functions (paths
# relative to tests/repair/).
quillmere_add_test(repair_entry_test
    SOURCES RepairEntryTest.cpp
    LIBRARIES quillmere_repair quillmere_platform_testing)
quillmere_add_test(repair_repository_test
    SOURCES RepairRepositoryTest.cpp
    LIBRARIES quillmere_repair quillmere_platform_testing)
quillmere_add_test(repair_local_functions_test
    SOURCES LocalRepairFunctionsTest.cpp
    LIBRARIES quillmere_repair quillmere_platform_testing)
