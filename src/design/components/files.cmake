# Files of this part of the design module: append to DESIGN_SOURCES, DESIGN_QML, DESIGN_RESOURCES.
