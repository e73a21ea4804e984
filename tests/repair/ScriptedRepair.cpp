/*
 * Plays back scripted answers to repair lookups, so a test controls their results, timing and
 * failures. The test and the repository share one RepairScript: searches and lookups consume its
 * queued answers, while fetches read its keyed store without delay. Observers are only recorded,
 * and the test fires them by index through update() and fail().
 */
#include "ScriptedRepair.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "core/Clock.h"

namespace {

BackendError scriptedFailure(const QString &message)
{
    return BackendError(ErrorDomain::database, BackendCode::Unavailable, message);
}

} // namespace

void RepairScript::update(int index, const QVariantMap &request) const
{
    const Listener &listener = listeners.at(index);
    // A removed listener keeps its place in the list, so the flag alone silences it.
    if (!*listener.removed)
        listener.onUpdate(request);
}

void RepairScript::fail(int index) const
{
    const Listener &listener = listeners.at(index);
    if (!*listener.removed)
        listener.onError(scriptedFailure(QStringLiteral("listener lost")));
}

QCoro::Task<QList<RepairEntry>> ScriptedRepairRepository::search(QString, std::optional<VehicleCategory>) const
{
    // Taken before the sleep, so answers pair with calls in call order: with delays of 50 and 10
    // ms, the second call finishes first, yet with the second answer. The queue must not be empty.
    const RepairScript::Answer answer = m_script->searchAnswers.takeFirst();
    co_await Platform::current().clock().sleep(answer.delayMs);
    if (!answer.failure.isEmpty())
        throw scriptedFailure(answer.failure);
    co_return answer.entries;
}

QCoro::Task<RepairEntry> ScriptedRepairRepository::lookupErrorCode(VehicleCategory category, QString brand, QString model,
                                                                   QString errorCode) const
{
    // Recorded before the outcome is known, so failed lookups are listed too.
    m_script->lookupCalls.append({category.rawValue(), brand, model, errorCode});
    const RepairScript::Answer answer = m_script->lookupAnswers.takeFirst();
    co_await Platform::current().clock().sleep(answer.delayMs);
    if (!answer.failure.isEmpty())
        throw scriptedFailure(answer.failure);
    co_return answer.entry;
}

QCoro::Task<std::optional<RepairEntry>> ScriptedRepairRepository::getRepairEntry(QString id) const
{
    m_script->fetchCalls.append(id);
    // Unlike a queued answer's failure, this one stays in force for later fetches until the script
    // clears it.
    if (!m_script->fetchFailure.isEmpty())
        throw scriptedFailure(m_script->fetchFailure);
    if (!m_script->stored.contains(id))
        co_return std::nullopt;
    co_return m_script->stored.value(id);
}

ListenerRegistration ScriptedRepairRepository::observeLookupRequest(QString id,
                                                                    std::function<void(const QVariantMap &)> onUpdate,
                                                                    std::function<void(const BackendError &)> onError) const
{
    // Shared by the script's entry and the registration's callback, so it outlives whichever goes
    // first.
    auto removed = std::make_shared<bool>(false);
    m_script->listeners.append({id, std::move(onUpdate), std::move(onError), removed});
    return ListenerRegistration([removed] { *removed = true; });
}

QCoro::Task<QList<RepairVehicle>> ScriptedGarage::getScooters(QString) const
{
    if (fails)
        throw scriptedFailure(QStringLiteral("garage unreadable"));
    co_return vehicles;
}

RepairEntry repairEntryFixture(const QString &id, const QString &code, const QString &title)
{
    RepairEntry entry;
    entry.id = id;
    entry.brand = QStringLiteral("Voltaro");
    entry.model = QStringLiteral("V1");
    entry.errorCode = code;
    entry.title = title;
    return entry;
}
