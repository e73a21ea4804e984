# Glass surfaces, avatars and banners, the live name label, the text field: append to DESIGN_SOURCES / DESIGN_QML (paths relative to src/design/).
