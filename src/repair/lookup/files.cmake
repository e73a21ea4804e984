# The repair tab's state: lookup and research, list, hint, history and the garage prefill (paths
# relative to src/repair/).
list(APPEND REPAIR_SOURCES
    lookup/RecentLookup.cpp lookup/RecentLookup.h
    lookup/RepairEntryListModel.cpp lookup/RepairEntryListModel.h
    lookup/RepairGarage.h
    lookup/RepairGarageAdapter.cpp
    lookup/RepairTexts.cpp lookup/RepairTexts.h
    lookup/RepairViewModel.cpp lookup/RepairViewModel.h
    lookup/RepairViewModelLookup.cpp
)
