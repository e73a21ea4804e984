# Tests of this part of the accounts module (paths relative to tests/accounts/).
