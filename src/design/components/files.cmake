# The shared components, in two parts with their own file lists.
include(components/surfaces.cmake)
include(components/controls.cmake)
