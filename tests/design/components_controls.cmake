# Tests of the control components.
