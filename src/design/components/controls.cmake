# Buttons, chips, rows, groups, states, toasts, badges and cards: append to DESIGN_SOURCES / DESIGN_QML (paths relative to src/design/).
