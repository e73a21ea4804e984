# The German/English text picker, the string tables and the readers of backend dictionaries.
list(APPEND DESIGN_SOURCES
    text/DictionaryReaders.cpp text/DictionaryReaders.h
    text/DoubleReader.cpp text/DoubleReader.h
    text/FeatureText.cpp text/FeatureText.h
    text/Graphemes.cpp text/Graphemes.h
    text/WrittenFields.cpp text/WrittenFields.h
    text/LocationTexts.cpp text/LocationTexts.h
    text/Numbers.cpp text/Numbers.h
    text/StringTables.cpp text/StringTables.h
    text/Texts.cpp text/Texts.h
    text/Trimming.cpp text/Trimming.h
    text/WebAddress.cpp text/WebAddress.h
)
list(APPEND DESIGN_LIBRARIES ICU::uc)
# Compiled into the resources under ":/i18n/" (see StringTables.h).
list(APPEND DESIGN_TRANSLATIONS
    text/i18n/design_de.ts
    text/i18n/design_en.ts
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
