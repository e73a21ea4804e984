// The lookup of RepairViewModel and the research request it may start.
#include "RepairViewModel.h"

#include "RepairTexts.h"
#include "entries/RepairRepositoryError.h"

#include "Platform.h"
#include "text/DictionaryReaders.h"
#include "text/Trimming.h"

#include <QPointer>

// A blank brand, model or code ends the call before any state changes, so a lookup already running
// goes on undisturbed.
QCoro::Task<> RepairViewModel::lookup()
{
    const QString brand = trimSpacesAndTabs(m_lookupBrand);
    const QString model = trimSpacesAndTabs(m_lookupModel);
    const QString code = trimSpacesAndTabs(m_lookupCode);
    if (brand.isEmpty() || model.isEmpty() || code.isEmpty())
        co_return;
    QPointer<RepairViewModel> self(this);
    // The lookup is recorded before it is sent, so it stays in the history even if it fails.
    rememberLookup();
    // If lookup 4 is waiting when lookup 5 starts, the counter becomes 5 and whatever 4 brings
    // back is ignored.
    const quint64 generation = ++m_lookupGeneration;
    setLookingUp(true);
    setLookupError(QString());
    setLookupResult(std::nullopt);
    setLookupStatus(QString());
    // Research of the previous lookup must not write into this one.
    stopFollowing();

    RepairEntry entry;
    try {
        entry = co_await m_repo->lookupErrorCode(m_lookupCategory, brand, model, code);
    } catch (...) {
        const QString description = describeRepairFailure(std::current_exception());
        if (self && self->m_lookupGeneration == generation)
            self->failLookup(description);
        co_return;
    }
    if (!self || self->m_lookupGeneration != generation)
        co_return;
    // A pending answer leaves isLookingUp set; the research outcome or the time-out clears it
    // later.
    if (entry.lookupPending) {
        // Without a request id there is nothing to follow: the answer is unusable.
        const QString requestId = entry.lookupRequestId.value_or(QString());
        if (requestId.isEmpty()) {
            self->failLookup(RepairRepositoryError::invalidResponse().description());
            co_return;
        }
        self->setLookupStatus(RepairTexts::researchRunning());
        self->follow(requestId, generation);
        co_return;
    }
    self->setLookupResult(entry);
    self->setLookingUp(false);
}

// The form is filled first because lookup() reads its inputs from there. A stored category that is
// no longer known becomes eScooter.
QCoro::Task<> RepairViewModel::repeatLookup(RecentLookup item)
{
    setLookupCategory(VehicleCategory::fromRawValue(item.category).value_or(VehicleCategory::eScooter));
    setLookupBrand(item.brand);
    setLookupModel(item.model);
    setLookupCode(item.code);
    co_await lookup();
}

void RepairViewModel::stopFollowing()
{
    m_lookupListener.remove();
    m_researchTimeout.stop();
}

// Does not check the generation itself, so callers must first make sure that their lookup is still
// the latest.
void RepairViewModel::failLookup(const QString &message)
{
    stopFollowing();
    setLookupStatus(QString());
    setLookupError(message);
    setLookingUp(false);
}

// The handlers capture a guarded pointer and the generation, so a late call finds either no object
// or a newer counter and does nothing.
void RepairViewModel::follow(const QString &requestId, quint64 generation)
{
    QPointer<RepairViewModel> self(this);
    m_lookupListener = m_repo->observeLookupRequest(
        requestId,
        [self, requestId, generation](const QVariantMap &request) {
            if (self)
                self->onResearchUpdate(requestId, generation, request);
        },
        [self, generation](const BackendError &) {
            if (self && self->m_lookupGeneration == generation)
                self->failLookup(RepairTexts::researchLost());
        });
    // Research that never ends must not leave the lookup running for good.
    m_researchTimeout = Platform::current().clock().schedule(researchTimeoutMs, [self, generation] {
        if (self && self->m_lookupGeneration == generation && self->m_isLookingUp)
            self->failLookup(RepairTexts::researchTimedOut());
    });
}

// A status other than the three handled here changes nothing, and following continues until an
// outcome or the time-out.
void RepairViewModel::onResearchUpdate(const QString &requestId, quint64 generation, const QVariantMap &request)
{
    if (m_lookupGeneration != generation)
        return;
    const QString status = str(request, QStringLiteral("status")).value_or(QString());
    if (status == QLatin1String("complete")) {
        if (m_handledLookupRequests.contains(requestId))
            return;
        // The id is noted before the fetch starts, so a repeated "complete" update does not fetch
        // the entry twice.
        m_handledLookupRequests.insert(requestId);
        // This also stops the time-out, which would otherwise be able to fail the lookup while the
        // entry is being fetched.
        stopFollowing();
        fetchResearchedEntry(str(request, QStringLiteral("resultEntryId")).value_or(QString()), generation);
        return;
    }
    if (status == QLatin1String("not_found")) {
        failLookup(RepairTexts::researchNotFound());
        return;
    }
    if (status == QLatin1String("failed")) {
        const QString reason = str(request, QStringLiteral("lastError")).value_or(QString());
        // The server's own reason is shown unchanged when there is one.
        failLookup(reason.isEmpty() ? RepairTexts::researchFailed() : reason);
    }
}

// A missing id, a missing entry and an entry without a title all throw inside the try block, so
// they end in the same failed state as a repository error.
QCoro::Task<> RepairViewModel::fetchResearchedEntry(QString resultEntryId, quint64 generation)
{
    QPointer<RepairViewModel> self(this);
    std::optional<RepairEntry> entry;
    try {
        if (resultEntryId.isEmpty())
            throw RepairRepositoryError::invalidResponse();
        entry = co_await m_repo->getRepairEntry(resultEntryId);
        if (!entry || entry->title.isEmpty())
            throw RepairRepositoryError::invalidResponse();
    } catch (...) {
        const QString description = describeRepairFailure(std::current_exception());
        if (self && self->m_lookupGeneration == generation)
            self->failLookup(description);
        co_return;
    }
    if (!self || self->m_lookupGeneration != generation)
        co_return;
    self->setLookupResult(*entry);
    // A search may already have listed this entry; the check avoids a second row with the same id.
    if (!self->m_entries.containsId(entry->id))
        self->m_entries.prepend(*entry);
    self->setLookupStatus(QString());
    self->setLookingUp(false);
}
