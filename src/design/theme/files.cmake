# Colour tokens, palettes, the appearance choice, spacing, radii and text sizes.
list(APPEND DESIGN_SOURCES
    theme/AppColor.cpp theme/AppColor.h
    theme/AppColorTokens.cpp theme/AppColorTokens.h
    theme/AppearanceChoice.cpp theme/AppearanceChoice.h
    theme/AppearanceSetting.cpp theme/AppearanceSetting.h
    theme/ColorValue.cpp theme/ColorValue.h
    theme/Metrics.h
    theme/MetricTokens.h
    theme/PaletteChoice.cpp theme/PaletteChoice.h
    theme/QMPalette.cpp theme/QMPalette.h
    theme/TextStyles.h
    theme/ThemeSettings.cpp theme/ThemeSettings.h
)
list(APPEND DESIGN_QML
    theme/qml/BrandGradient.qml
    theme/qml/DesignGallery.qml
    theme/qml/HeroGradient.qml
    theme/qml/SignalGradient.qml
)
# The generated QML type registrations include the headers of QML types by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})

# Kept out of unity batches (docs/ci.md): its names table has the name of another source's.
set_source_files_properties(theme/QMPalette.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
