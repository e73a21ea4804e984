#pragma once

#include <QString>

class Clock;
class DocumentDatabase;
class LocalFunctions;
class RuledDocumentDatabase;

// Registers the server functions of the repair guides on the embedded backend:
//   "getRepairLookup"    the stored entry of exactly this vehicle and error code, or else a new
//                        research request in "repairLookupRequests" (answered with "lookupPending"
//                        and its id; a request for the same vehicle and code already running is
//                        reused). The research ends researchDelayMs later on the server's clock:
//                        "complete" with a new entry when the knowledge base knows the code for
//                        that brand and category (from another model), "not_found" otherwise,
//                        "failed" with "lastError" when the entry cannot be written;
//   "trackRepairLookup"  counts a lookup of a stored entry ("lookupCount").
// Both need a signed-in caller and four non-empty texts "vehicleCategory" (a raw value), "brand",
// "model" and "errorCode". The database and the clock must outlive the handlers.
void registerLocalRepairFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);

// Riders only read the knowledge base and the research requests: every write of a client to
// "repairEntries" and "repairLookupRequests" is refused.
void registerLocalRepairRules(RuledDocumentDatabase &rules);

// Fills "repairEntries" from the built-in knowledge base once, at the first start of a store; a
// later start leaves the collection as moderation and research left it. Runs on its own.
void seedLocalRepairKnowledgeBase(DocumentDatabase &database, Clock &clock);

namespace LocalRepair {
inline constexpr qint64 researchDelayMs = 6000;
// The built-in knowledge base: a JSON array of entry documents, each with its "id".
inline const QString knowledgeBaseResource = QStringLiteral(":/qt/qml/Quillmere/Repair/localserver/repair-knowledge-base.json");
} // namespace LocalRepair
