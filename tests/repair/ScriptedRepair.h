#pragma once

#include "entries/RepairRepository.h"
#include "lookup/RepairGarage.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

// What the scripted repository answers, and what it was asked. Each answer arrives after its delay
// on the test clock.
struct RepairScript
{
    struct Answer
    {
        qint64 delayMs = 0;
        QList<RepairEntry> entries;  // a search's result
        RepairEntry entry;           // a lookup's result
        QString failure;             // non-empty: the call fails with this message
    };

    struct Listener
    {
        QString requestId;
        std::function<void(const QVariantMap &)> onUpdate;
        std::function<void(const BackendError &)> onError;
        std::shared_ptr<bool> removed;
    };

    QList<Answer> searchAnswers;
    QList<Answer> lookupAnswers;
    QHash<QString, RepairEntry> stored;
    QString fetchFailure;
    QList<QStringList> lookupCalls;
    QStringList fetchCalls;
    QList<Listener> listeners;

    // Delivers a research update to listener `index` unless it was removed.
    void update(int index, const QVariantMap &request) const;
    void fail(int index) const;
    bool removed(int index) const { return *listeners.at(index).removed; }
};

class ScriptedRepairRepository final : public RepairRepository
{
public:
    explicit ScriptedRepairRepository(std::shared_ptr<RepairScript> script) : m_script(std::move(script)) {}

    QCoro::Task<QList<RepairEntry>> search(QString query, std::optional<VehicleCategory> category) const override;
    QCoro::Task<RepairEntry> lookupErrorCode(VehicleCategory category, QString brand, QString model,
                                             QString errorCode) const override;
    QCoro::Task<std::optional<RepairEntry>> getRepairEntry(QString id) const override;
    ListenerRegistration observeLookupRequest(QString id, std::function<void(const QVariantMap &)> onUpdate,
                                              std::function<void(const BackendError &)> onError) const override;

private:
    std::shared_ptr<RepairScript> m_script;
};

// A garage of fixed vehicles, or one that cannot be read.
class ScriptedGarage final : public RepairGarage
{
public:
    QList<RepairVehicle> vehicles;
    bool fails = false;

    QCoro::Task<QList<RepairVehicle>> getScooters(QString ownerUid) const override;
};

RepairEntry repairEntryFixture(const QString &id, const QString &code, const QString &title = QStringLiteral("Fehler"));
