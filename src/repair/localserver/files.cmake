# The embedded backend's repair functions, its rules and the built-in knowledge base (paths
# relative to src/repair/).
list(APPEND REPAIR_SOURCES
    localserver/LocalRepairErasure.cpp localserver/LocalRepairErasure.h
    localserver/LocalRepairFunctions.cpp localserver/LocalRepairFunctions.h
)
list(APPEND REPAIR_RESOURCES
    localserver/repair-knowledge-base.json
)
