# Glass surfaces, avatars and banners, the live name label, the text field, the keyboard's guard and the owner of a swipe's items: append to DESIGN_SOURCES / DESIGN_QML (paths relative to src/design/).
list(APPEND DESIGN_SOURCES
    components/AvatarSource.cpp components/AvatarSource.h
    components/KeyboardFocusGuard.cpp components/KeyboardFocusGuard.h
    components/PalettePickerModel.cpp components/PalettePickerModel.h
    components/RoundedCachedPicture.cpp components/RoundedCachedPicture.h
    components/SwipeItemOwner.cpp components/SwipeItemOwner.h
    components/TextFieldInput.cpp components/TextFieldInput.h
    components/TextLimit.cpp components/TextLimit.h
    components/UsernameLabelModel.cpp components/UsernameLabelModel.h
)
list(APPEND DESIGN_QML
    components/qml/AuthorAvatar.qml
    components/qml/DesignSurfacesGallery.qml
    components/qml/QMBackdrop.qml
    components/qml/QMBannerImage.qml
    components/qml/QMBannerPlaceholder.qml
    components/qml/QMCard.qml
    components/qml/QMGlassBlur.qml
    components/qml/QMGlassModifier.qml
    components/qml/QMGlassSheet.qml
    components/qml/QMPalettePicker.qml
    components/qml/QuillmereTextField.qml
    components/qml/UsernameLabel.qml
)
# The generated QML type registrations include the headers by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
# The English texts of the text field labels the account forms pass; German devices show the keys.
list(APPEND DESIGN_TRANSLATIONS
    components/i18n/surfaces_en.ts
)
