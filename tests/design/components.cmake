include(components_surfaces.cmake)
include(components_controls.cmake)
