# The repair tab's screens and the entry card (paths relative to src/repair/).
list(APPEND REPAIR_QML
    qml/RepairDatabaseSection.qml
    qml/RepairEntryCard.qml
    qml/RepairFeedbackControl.qml
    qml/RepairLookupSection.qml
    qml/RepairModeChip.qml
    qml/RepairView.qml
)
# The English texts of the repair tab's string-table keys; German devices show the keys.
list(APPEND REPAIR_TRANSLATIONS
    i18n/repair_de.ts
    i18n/repair_en.ts
)
