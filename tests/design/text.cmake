# Tests of this part of the design module.
quillmere_add_test(design_feature_text_test
    SOURCES FeatureTextTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
# A string table of the test's own, beside the app's, with entries the app's tables must not hold.
qt_add_lrelease(design_feature_text_test
    TS_FILES data/featuretext_en.ts
    QM_FILES_OUTPUT_VARIABLE feature_text_test_tables
    NO_GLOBAL_TARGET)
qt_add_resources(design_feature_text_test feature_text_test_tables
    PREFIX /i18n
    BASE ${CMAKE_CURRENT_BINARY_DIR}
    FILES ${feature_text_test_tables})

quillmere_add_test(design_dictionary_readers_test
    SOURCES DictionaryReadersTest.cpp
    LIBRARIES quillmere_design)

# The app's string tables and text pairs against keys that answer two ways (reads src/).
quillmere_add_test(design_string_table_keys_test
    SOURCES StringTableKeysTest.cpp
    LIBRARIES quillmere_design)

# Numbers in the app's language.
quillmere_add_test(design_numbers_test
    SOURCES NumbersTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
