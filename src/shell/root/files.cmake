# The root view's gates, layers, tab selection, start work and shared links: append to
# SHELL_SOURCES, SHELL_TRANSLATIONS (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    root/RootGate.cpp root/RootGate.h
    root/RootViewModel.cpp root/RootViewModel.h
    root/SharedLink.cpp root/SharedLink.h
)
# The string-table keys of the root view and the start-up notice (both drawn in the app's QML).
list(APPEND SHELL_TRANSLATIONS
    root/i18n/shell_root_de.ts
    root/i18n/shell_root_en.ts
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
