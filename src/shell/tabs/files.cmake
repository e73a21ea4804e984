# The six tabs and the tab bar with its shadow, whose create button raises the composer's request:
# append to SHELL_SOURCES, SHELL_QML, SHELL_TRANSLATIONS (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    tabs/AppTab.cpp tabs/AppTab.h
    tabs/RoundedShadow.cpp tabs/RoundedShadow.h
)
list(APPEND SHELL_QML
    tabs/qml/QuillmereTabBar.qml
)
list(APPEND SHELL_TRANSLATIONS
    tabs/i18n/shell_tabs_de.ts
    tabs/i18n/shell_tabs_en.ts
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
