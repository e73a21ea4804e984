# The garage state, the add sheet's rules, the vehicle rows and the slots for hosted views.
list(APPEND GARAGE_SOURCES
    state/AddScooterForm.cpp state/AddScooterForm.h
    state/GarageScooterListModel.cpp state/GarageScooterListModel.h
    state/GarageViewModel.cpp state/GarageViewModel.h
    state/GarageViewSlots.cpp state/GarageViewSlots.h
)
