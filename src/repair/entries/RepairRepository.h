#pragma once

#include "RepairEntry.h"

#include "backend/database/ListenerRegistration.h"
#include "backend/BackendError.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>

// The knowledge base of the repair guides as the app reaches it: "repairEntries" (read only), the
// functions "getRepairLookup" and "trackRepairLookup", and the research requests in
// "repairLookupRequests" (listened to). Holds no state; failures of the backend clients pass
// through unchanged. Virtual so that a test can stand in for the backend.
class RepairRepository
{
public:
    virtual ~RepairRepository() = default;

    // Every entry whose error code, model, brand or title contains the query (trimmed, letter case
    // ignored, accents kept), of `category` when one is given, in the database's order. An empty
    // query lists every entry of the category. Downloads the whole collection each time.
    virtual QCoro::Task<QList<RepairEntry>> search(QString query, std::optional<VehicleCategory> category) const;

    // The stored entry of exactly this vehicle and code, or else the server's answer: a finished
    // entry or a research request still running (lookupPending). A stored hit is reported to
    // "trackRepairLookup" without waiting; an answer that is no dictionary is invalidResponse.
    virtual QCoro::Task<RepairEntry> lookupErrorCode(VehicleCategory category, QString brand, QString model,
                                                     QString errorCode) const;

    // The entry stored under `id`, or none when there is no such document.
    virtual QCoro::Task<std::optional<RepairEntry>> getRepairEntry(QString id) const;

    // Follows the research request `id`: `onUpdate` gets the whole document each time it exists
    // and changes. When the listener fails, `onError` gets the failure once and nothing follows.
    [[nodiscard]] virtual ListenerRegistration observeLookupRequest(
        QString id, std::function<void(const QVariantMap &)> onUpdate,
        std::function<void(const BackendError &)> onError) const;
};

// The search's filter on entries already read (see RepairRepository::search).
QList<RepairEntry> filterRepairEntries(const QList<RepairEntry> &entries, const QString &query,
                                       std::optional<VehicleCategory> category);
