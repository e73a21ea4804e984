#include "LocalGarageRules.h"

#include "records/ScooterWrittenFields.h"

#include "backend/local/RuledDocumentDatabase.h"
#include "text/DictionaryReaders.h"

#include <QStringList>

namespace {

using GarageWriteKind = WriteBatch::Write::Kind;

bool isGaragePath(const QStringList &segments)
{
    return segments.size() == 4 && segments[0] == QLatin1String("users") && segments[2] == QLatin1String("garage");
}

QCoro::Task<> checkGarageWrite(WriteBatch::Write write, QString uid)
{
    const QStringList segments = write.path.toString().split(u'/');
    if (!segments.isEmpty() && segments[0] == QLatin1String("scooterModels"))
        throw RuledDocumentDatabase::refused(QStringLiteral("Der Fahrzeugkatalog lässt sich nicht ändern."));
    if (!isGaragePath(segments))
        co_return;
    if (uid.isEmpty() || segments[1] != uid)
        throw RuledDocumentDatabase::refused(QStringLiteral("Nur die eigene Garage lässt sich ändern."));
    // Each field holds the vehicle record's kind within its bound: the garage and the repair guides
    // read them, and a map where the brand belongs would reach every screen that names the vehicle.
    if (const std::optional<QString> refusal = scooterWrittenFields().refusal(write.data))
        throw RuledDocumentDatabase::refused(*refusal);
    switch (write.kind) {
    case GarageWriteKind::Delete:
    case GarageWriteKind::DeleteExisting:
        co_return;
    case GarageWriteKind::Update:
    case GarageWriteKind::Merge:
        // A dotted path into the owner would replace it as surely as writing it whole.
        for (auto it = write.data.cbegin(); it != write.data.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("ownerUid.")))
                throw RuledDocumentDatabase::refused(QStringLiteral("Das Fahrzeug passt nicht zu deinem Konto."));
        }
        if (write.data.contains(QStringLiteral("ownerUid")) && str(write.data, QStringLiteral("ownerUid")) != uid)
            throw RuledDocumentDatabase::refused(QStringLiteral("Das Fahrzeug passt nicht zu deinem Konto."));
        co_return;
    case GarageWriteKind::Set:
    case GarageWriteKind::Create:
        if (str(write.data, QStringLiteral("ownerUid")) != uid)
            throw RuledDocumentDatabase::refused(QStringLiteral("Das Fahrzeug passt nicht zu deinem Konto."));
        co_return;
    }
}

} // namespace

void registerLocalGarageRules(RuledDocumentDatabase &rules)
{
    rules.addRule([](WriteBatch::Write write, QString uid) { return checkGarageWrite(std::move(write), std::move(uid)); });
}
