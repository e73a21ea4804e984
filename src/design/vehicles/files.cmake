# The vehicle categories and their chips and pickers.
list(APPEND DESIGN_SOURCES
    vehicles/VehicleCategories.cpp vehicles/VehicleCategories.h
    vehicles/VehicleCategory.cpp vehicles/VehicleCategory.h
    vehicles/VehicleCategoryField.cpp vehicles/VehicleCategoryField.h
)
list(APPEND DESIGN_QML
    vehicles/qml/VehicleCategoryChip.qml
    vehicles/qml/VehicleCategoryChipRow.qml
    vehicles/qml/VehicleCategoryComingSoonChip.qml
    vehicles/qml/VehicleCategoryMultiSelectRow.qml
    vehicles/qml/VehicleCategorySingleSelectRow.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})

# Kept out of unity batches (docs/ci.md): its names table has the name of another source's.
set_source_files_properties(vehicles/VehicleCategory.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
