# The garage tab's screens.
list(APPEND GARAGE_QML
    screens/qml/AddScooterSheet.qml
    screens/qml/GarageActiveHeader.qml
    screens/qml/GarageBackdrop.qml
    screens/qml/GarageBackdropBlur.qml
    screens/qml/GarageDialog.qml
    screens/qml/GarageEmptyCard.qml
    screens/qml/GarageGlassButton.qml
    screens/qml/GarageVehicleCard.qml
    screens/qml/GarageVehicleList.qml
    screens/qml/GarageView.qml
)
