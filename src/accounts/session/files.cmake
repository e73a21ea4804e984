# Files of this part of the accounts module: append to ACCOUNTS_SOURCES, ACCOUNTS_QML, ACCOUNTS_RESOURCES (paths relative to src/accounts/).
