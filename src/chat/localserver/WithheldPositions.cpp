#include "WithheldPositions.h"
#include "LocalFriendFunctions.h"

#include "SocialIds.h"

#include "backend/local/RuledDocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <QSet>

namespace {

const QString locationField = QStringLiteral("location");

// "conversations/<id>/messages" or "groups/<id>/messages".
bool isChatMessages(const CollectionPath &collection)
{
    const QStringList segments = collection.toString().split(QLatin1Char('/'));
    return segments.size() == 3 && segments.at(2) == QLatin1String("messages")
        && (segments.at(0) == QLatin1String("conversations") || segments.at(0) == QLatin1String("groups"));
}

bool isChatMessage(const DocumentPath &path)
{
    return isChatMessages(path.parent());
}

QCoro::Task<QList<DocumentSnapshot>> withholdBlockedPositions(DocumentDatabase *database, QList<DocumentSnapshot> documents,
                                                               QString reader)
{
    for (DocumentSnapshot &document : documents) {
        if (!document.exists || !document.data.contains(locationField) || !isChatMessage(document.path))
            continue;
        const QString sender = str(document.data, QStringLiteral("senderUid")).value_or(QString());
        if (sender == reader || !SocialIds::isValidUid(sender) || !SocialIds::isValidUid(reader))
            continue;
        const bool blocked = co_await blockBetween(database, sender, reader);
        if (!blocked)
            continue;
        document.data.remove(locationField);
        document.data.insert(QStringLiteral("locationWithheld"), true);
    }
    co_return documents;
}

} // namespace

void registerWithheldPositions(RuledDocumentDatabase &rules, DocumentDatabase &database)
{
    rules.addResultRule(
        [database = &database](QList<DocumentSnapshot> documents, QString reader) {
            return withholdBlockedPositions(database, std::move(documents), std::move(reader));
        },
        [](const CollectionPath &collection) { return isChatMessages(collection) ? QSet<QString>{locationField} : QSet<QString>(); });
}
