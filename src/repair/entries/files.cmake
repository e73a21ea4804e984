# The knowledge base's entries, their reader and search, and its repository (paths relative to
# src/repair/).
list(APPEND REPAIR_SOURCES
    entries/RepairEntry.cpp entries/RepairEntry.h
    entries/RepairLinks.cpp entries/RepairLinks.h
    entries/RepairRepository.cpp entries/RepairRepository.h
    entries/RepairRepositoryError.cpp entries/RepairRepositoryError.h
)
