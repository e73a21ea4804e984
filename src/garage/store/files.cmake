# The garage store and the catalogue reader: the only code that touches garage documents and photos.
list(APPEND GARAGE_SOURCES
    store/GarageError.cpp store/GarageError.h
    store/GarageRepository.cpp store/GarageRepository.h
    store/ScooterModelRepository.cpp store/ScooterModelRepository.h
)
