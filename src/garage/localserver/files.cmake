# The embedded backend's side of the garage: the stations function, the catalogue seed and the
# checks of clients' garage writes.
list(APPEND GARAGE_SOURCES
    localserver/LocalGarageErasure.cpp localserver/LocalGarageErasure.h
    localserver/LocalGarageRules.cpp localserver/LocalGarageRules.h
    localserver/LocalStationFunctions.cpp localserver/LocalStationFunctions.h
    localserver/ScooterCatalogueSeed.cpp localserver/ScooterCatalogueSeed.h
)
