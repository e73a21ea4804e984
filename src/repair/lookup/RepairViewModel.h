#pragma once

#include "RecentLookup.h"
#include "RepairEntryListModel.h"
#include "RepairGarage.h"
#include "entries/RepairRepository.h"

#include "core/Clock.h"
#include "session/User.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <memory>
#include <optional>

// The state behind the repair tab: the error-code lookup with the research it may start, the
// knowledge-base list, the assistant's short problem hint, the rider's recent lookups and the
// prefill from the garage. Main thread only; the screen owns one for its life. No operation fails
// towards its caller: every outcome lands in the published fields.
//
// Lookups are ordered by a generation counter: only answers of the latest lookup (and of no vehicle
// change since) change the published state, also for the research updates and their fetches. A
// research that is followed ends in the failed state when its listener fails or after
// researchTimeoutMs without an outcome, and the form stays usable meanwhile. Overlapping searches
// are ordered the same way: only the latest one writes the list, its error and the loading flag.
class RepairViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The knowledge-base list: the last successful search, plus entries research just produced.
    Q_PROPERTY(RepairEntryListModel *entries READ entriesModel CONSTANT)
    // The latest search has not answered yet.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Why the latest search failed; empty for none.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The list's search text, as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The list's category filter as a raw value; empty for all categories.
    Q_PROPERTY(QString vehicleFilter READ vehicleFilterRaw WRITE setVehicleFilterRaw NOTIFY vehicleFilterChanged)
    // The lookup's category as a raw value (never empty).
    Q_PROPERTY(QString lookupCategory READ lookupCategoryRaw WRITE setLookupCategoryRaw NOTIFY lookupCategoryChanged)
    // The lookup's inputs, as typed; empty until filled in.
    Q_PROPERTY(QString lookupBrand READ lookupBrand WRITE setLookupBrand NOTIFY lookupBrandChanged)
    Q_PROPERTY(QString lookupModel READ lookupModel WRITE setLookupModel NOTIFY lookupModelChanged)
    Q_PROPERTY(QString lookupCode READ lookupCode WRITE setLookupCode NOTIFY lookupCodeChanged)
    // The described problem for the hint; at most problemTextLimit characters (longer text is cut).
    Q_PROPERTY(QString problemText READ problemText WRITE setProblemText NOTIFY problemTextChanged)
    // The trimmed description is long enough for a hint (at least hintMinimumCharacters).
    Q_PROPERTY(bool problemLongEnough READ problemLongEnough NOTIFY problemTextChanged)
    // The assistant's last hint (may be empty text even when present); see hasHint.
    Q_PROPERTY(QString hintText READ hintTextOrEmpty NOTIFY hintTextChanged)
    // Whether a hint is present; false before the first one and while a new one is asked for.
    Q_PROPERTY(bool hasHint READ hasHint NOTIFY hintTextChanged)
    // Why the last hint request failed; empty for none.
    Q_PROPERTY(QString hintError READ hintError NOTIFY hintErrorChanged)
    // A hint request is running.
    Q_PROPERTY(bool hintLoading READ hintLoading NOTIFY hintLoadingChanged)
    // A lookup, or the research it started, is running.
    Q_PROPERTY(bool isLookingUp READ isLookingUp NOTIFY isLookingUpChanged)
    // The entry the last lookup produced (RepairEntry::toVariantMap); empty for none.
    Q_PROPERTY(QVariantMap lookupResult READ lookupResultData NOTIFY lookupResultChanged)
    // Why the last lookup or research failed; empty for none.
    Q_PROPERTY(QString lookupError READ lookupError NOTIFY lookupErrorChanged)
    // The progress text while server research runs; empty otherwise.
    Q_PROPERTY(QString lookupStatus READ lookupStatus NOTIFY lookupStatusChanged)
    // The rider's recent lookups, newest first (RecentLookup::toVariantMap); empty for none.
    Q_PROPERTY(QVariantList recent READ recentData NOTIFY recentChanged)
    // The recent lookups that fit the lookup inputs; empty for none.
    Q_PROPERTY(QVariantList matchingRecent READ matchingRecentData NOTIFY matchingRecentChanged)

public:
    static constexpr int historyLimit = 10;
    static constexpr int problemTextLimit = 500;
    static constexpr int hintMinimumCharacters = 8;
    static constexpr qint64 researchTimeoutMs = 10 * 60 * 1000;
    static inline const QString historyKeyPrefix = QStringLiteral("repair-history-");

    explicit RepairViewModel(QObject *parent = nullptr);
    RepairViewModel(std::shared_ptr<const RepairRepository> repo, std::shared_ptr<const RepairGarage> garage,
                    QObject *parent = nullptr);
    ~RepairViewModel() override;

    RepairEntryListModel *entriesModel() { return &m_entries; }
    const QList<RepairEntry> &entries() const { return m_entries.entries(); }
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<VehicleCategory> vehicleFilter() const { return m_vehicleFilter; }
    void setVehicleFilter(std::optional<VehicleCategory> filter);
    QString vehicleFilterRaw() const;
    void setVehicleFilterRaw(const QString &raw);
    VehicleCategory lookupCategory() const { return m_lookupCategory; }
    void setLookupCategory(VehicleCategory category);
    QString lookupCategoryRaw() const { return m_lookupCategory.rawValue(); }
    void setLookupCategoryRaw(const QString &raw);
    QString lookupBrand() const { return m_lookupBrand; }
    void setLookupBrand(const QString &brand);
    QString lookupModel() const { return m_lookupModel; }
    void setLookupModel(const QString &model);
    QString lookupCode() const { return m_lookupCode; }
    void setLookupCode(const QString &code);
    QString problemText() const { return m_problemText; }
    void setProblemText(const QString &text);
    bool problemLongEnough() const;
    std::optional<QString> hintText() const { return m_hintText; }
    QString hintTextOrEmpty() const { return m_hintText.value_or(QString()); }
    bool hasHint() const { return m_hintText.has_value(); }
    QString hintError() const { return m_hintError; }
    bool hintLoading() const { return m_hintLoading; }
    bool isLookingUp() const { return m_isLookingUp; }
    const std::optional<RepairEntry> &lookupResult() const { return m_lookupResult; }
    QVariantMap lookupResultData() const;
    QString lookupError() const { return m_lookupError; }
    QString lookupStatus() const { return m_lookupStatus; }
    const QList<RecentLookup> &recent() const { return m_recent; }
    QVariantList recentData() const;
    QList<RecentLookup> matchingRecent() const;
    QVariantList matchingRecentData() const;
    std::optional<QString> historyOwner() const { return m_historyOwner; }
    // Whether a research request is being followed.
    bool isFollowingResearch() const { return m_lookupListener.isActive(); }

    // Loads the rider's history and sets the lookup vehicle and the list filter from the garage.
    QCoro::Task<> prefill(User user);
    QCoro::Task<> search();
    QCoro::Task<> lookup();
    QCoro::Task<> repeatLookup(RecentLookup item);
    QCoro::Task<> askProblemHint();

    // For the screen; each starts its task and returns at once.
    // Prefills from the signed-in rider (when there is one) and then searches.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startSearch();
    Q_INVOKABLE void startLookup();
    // Repeats the recent lookup with this identity; nothing when none has it.
    Q_INVOKABLE void startRepeatLookup(const QString &recentId);
    Q_INVOKABLE void startProblemHint();
    // Forgets the rider's stored history and empties the list.
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void isLoadingChanged();
    void loadErrorChanged();
    void queryChanged();
    void vehicleFilterChanged();
    void lookupCategoryChanged();
    void lookupBrandChanged();
    void lookupModelChanged();
    void lookupCodeChanged();
    void problemTextChanged();
    void hintTextChanged();
    void hintErrorChanged();
    void hintLoadingChanged();
    void isLookingUpChanged();
    void lookupResultChanged();
    void lookupErrorChanged();
    void lookupStatusChanged();
    void recentChanged();
    void matchingRecentChanged();

private:
    QCoro::Task<> prefillAndSearch(std::optional<User> user);
    void rememberLookup();
    void setRecent(QList<RecentLookup> recent);
    // Ends the research being followed, if any (listener and time-out).
    void stopFollowing();
    void follow(const QString &requestId, quint64 generation);
    void onResearchUpdate(const QString &requestId, quint64 generation, const QVariantMap &request);
    QCoro::Task<> fetchResearchedEntry(QString resultEntryId, quint64 generation);
    // The failed state: the research or lookup of `generation` ended with `message`.
    void failLookup(const QString &message);

    void setLoading(bool loading);
    void setLoadError(const QString &error);
    void setHint(std::optional<QString> hint);
    void setHintError(const QString &error);
    void setHintLoading(bool loading);
    void setLookingUp(bool lookingUp);
    void setLookupResult(std::optional<RepairEntry> result);
    void setLookupError(const QString &error);
    void setLookupStatus(const QString &status);

    std::shared_ptr<const RepairRepository> m_repo;
    std::shared_ptr<const RepairGarage> m_garage;
    RepairEntryListModel m_entries;
    bool m_isLoading = false;
    QString m_loadError;
    QString m_query;
    std::optional<VehicleCategory> m_vehicleFilter;
    VehicleCategory m_lookupCategory = VehicleCategory::eScooter;
    QString m_lookupBrand;
    QString m_lookupModel;
    QString m_lookupCode;
    QString m_problemText;
    std::optional<QString> m_hintText;
    QString m_hintError;
    bool m_hintLoading = false;
    bool m_isLookingUp = false;
    std::optional<RepairEntry> m_lookupResult;
    QString m_lookupError;
    QString m_lookupStatus;
    QList<RecentLookup> m_recent;
    std::optional<QString> m_historyOwner;
    ListenerRegistration m_lookupListener;
    TimerHandle m_researchTimeout;
    QSet<QString> m_handledLookupRequests;
    quint64 m_lookupGeneration = 0;
    quint64 m_searchGeneration = 0;
};
