# Tests of the surface components.
