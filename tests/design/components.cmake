# Tests of this part of the design module.
