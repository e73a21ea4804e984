// The local backend's accounts file.

#include "FuzzInput.h"
#include "backend/local/AccountStore.h"

QUILLMERE_FUZZ_TARGET(accounts_file)
{
    QString error;
    const std::optional<AccountData> accounts = AccountStore::parse(fuzzBytes(data, size), &error);
    FUZZ_EXPECT(accounts.has_value() == error.isEmpty());
    if (!accounts)
        return 0;
    // Every account read is written back whole: reading the rewritten file gives the same file.
    const QByteArray written = AccountStore::serialize(*accounts);
    QString again;
    const std::optional<AccountData> reread = AccountStore::parse(written, &again);
    FUZZ_EXPECT(reread.has_value());
    FUZZ_EXPECT(reread->accounts.size() == accounts->accounts.size());
    FUZZ_EXPECT(AccountStore::serialize(*reread) == written);
    return 0;
}
