# The vehicle and catalogue records (paths relative to src/garage/).
list(APPEND GARAGE_SOURCES
    records/CodePointOrder.cpp records/CodePointOrder.h
    records/ScooterProfile.cpp records/ScooterProfile.h
    records/ScooterWrittenFields.cpp records/ScooterWrittenFields.h
)
