# The wrong-entry report of an entry card (paths relative to src/repair/).
list(APPEND REPAIR_SOURCES
    report/RepairFeedbackModel.cpp report/RepairFeedbackModel.h
)
