# Tests of this part of the safety engine (paths relative to tests/safety/).
