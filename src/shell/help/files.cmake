# The help page: topics, legal documents and the way to the weekly suggestion (paths relative to
# src/shell/).
list(APPEND SHELL_SOURCES
    help/HelpPage.cpp help/HelpPage.h)
list(APPEND SHELL_QML
    help/qml/HelpView.qml)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
