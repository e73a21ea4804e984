# The appearance modifier: the stored light/dark choice and the palette applied to a view tree
# (paths relative to src/shell/).
list(APPEND SHELL_SOURCES
    appearance/AppearanceModifierState.cpp appearance/AppearanceModifierState.h)
list(APPEND SHELL_QML
    appearance/qml/QuillmereAppearanceModifier.qml)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
