# The memory of the rider's own open reports and the wrapper that collapses reported content (paths
# relative to src/moderation/). Its texts are in the design module's string tables, beside the other
# shared labels.
list(APPEND MODERATION_SOURCES
    reports/ReportContentKey.cpp reports/ReportContentKey.h
    reports/ReportVisibility.cpp reports/ReportVisibility.h
)
list(APPEND MODERATION_QML
    reports/qml/ReportedContent.qml
    reports/qml/ReportedHideButton.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
