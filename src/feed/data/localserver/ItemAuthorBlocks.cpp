#include "ItemAuthorBlocks.h"

#include "SocialIds.h"

#include "backend/DocumentDatabase.h"
#include "text/DictionaryReaders.h"

QCoro::Task<bool> itemAuthorBlocked(DocumentDatabase &database, DocumentPath item, QString rider)
{
    const DocumentSnapshot stored = co_await database.getDocument(std::move(item));
    const QString author = str(stored.data, QStringLiteral("authorUid")).value_or(QString());
    if (!stored.exists || author == rider || !SocialIds::isValidUid(author) || !SocialIds::isValidUid(rider))
        co_return false;
    const DocumentSnapshot block = co_await database.getDocument(SocialIds::blockRecord(author, rider));
    co_return block.exists;
}
