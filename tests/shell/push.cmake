# Tests of the push device registration (paths relative to tests/shell/).
quillmere_add_test(shell_push_registration_test
    SOURCES PushDeviceRegistrationTest.cpp
    LIBRARIES quillmere_shell quillmere_platform_testing)
