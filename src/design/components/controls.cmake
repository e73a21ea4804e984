# Buttons, chips and the press style; rows, groups, headers and the search field; the empty, error
# and loading states and the toast; badges and the feature card; the popup, drawer and menu that keep
# their taps from the screen beneath; the shield that keeps a double tap's second tap from what the
# first brought under the finger; the types of the screens that Loaders take by their address, loaded ahead.
list(APPEND DESIGN_SOURCES
    components/ControlEdge.cpp components/ControlEdge.h
    components/PathPicture.cpp components/PathPicture.h
    components/ScreenTypes.cpp components/ScreenTypes.h
    components/SealShape.cpp components/SealShape.h
    components/TapShield.cpp components/TapShield.h
    components/ToastTimer.cpp components/ToastTimer.h
)
list(APPEND DESIGN_QML
    components/qml/BetaBadge.qml
    components/qml/ContentFailures.qml
    components/qml/ContentLoadingView.qml
    components/qml/DesignControlsGallery.qml
    components/qml/EmptyStateView.qml
    components/qml/ErrorStateView.qml
    components/qml/FeatureCard.qml
    components/qml/ModalLayers.qml
    components/qml/QMActivityIndicator.qml
    components/qml/QMBadge.qml
    components/qml/QMContentLoader.qml
    components/qml/QMCover.qml
    components/qml/QMDivider.qml
    components/qml/QMDrawer.qml
    components/qml/QMGroup.qml
    components/qml/QMLinearProgress.qml
    components/qml/QMListRow.qml
    components/qml/QMMenu.qml
    components/qml/QMPopup.qml
    components/qml/QMPopupPressBarrier.qml
    components/qml/QMPressBarrier.qml
    components/qml/QMPressStyle.qml
    components/qml/QMScrim.qml
    components/qml/QMSearchField.qml
    components/qml/QMSectionHeader.qml
    components/qml/QMSwitchTrack.qml
    components/qml/QMSymbol.qml
    components/qml/QMTextArea.qml
    components/qml/QMTextScroller.qml
    components/qml/QuillmereChip.qml
    components/qml/QuillmerePrimaryButton.qml
    components/qml/QuillmereSecondaryButton.qml
    components/qml/SymbolPaths.qml
    components/qml/ToastModifier.qml
    components/qml/VerifiedBadge.qml
)
set_source_files_properties(components/qml/SymbolPaths.qml components/qml/ModalLayers.qml
    components/qml/ContentFailures.qml
    PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
# The English texts of the controls' string-table keys; German devices show the keys themselves.
list(APPEND DESIGN_TRANSLATIONS
    components/i18n/controls_en.ts
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
