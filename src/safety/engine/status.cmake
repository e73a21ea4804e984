# Files of this part of the safety engine: append to SAFETY_SOURCES, SAFETY_QML, SAFETY_RESOURCES, SAFETY_LIBRARIES (paths relative to src/safety/).
