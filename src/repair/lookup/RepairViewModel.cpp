/*
 * Keeps the state of the repair tab and runs its searches, problem hints, history and garage
 * prefill. On appearing, the rider's history and vehicle are loaded first and the list is searched
 * afterwards, so the search uses the prefilled filter. Setters signal only when a value changes,
 * with one exception for cut problem text. Coroutines hold a QPointer to the object and test it
 * after waiting, since the screen may be gone by then; counters drop answers that a newer request
 * has overtaken.
 */
#include "RepairViewModel.h"

#include "RepairTexts.h"
#include "entries/RepairRepositoryError.h"

#include "client/AiApiError.h"
#include "client/AiRepository.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "device/Settings.h"
#include "session/AuthViewModel.h"
#include "text/Graphemes.h"

#include <QPointer>

// Builds the app's own repository and garage; the other constructor lets a caller supply different
// ones.
RepairViewModel::RepairViewModel(QObject *parent)
    : RepairViewModel(std::make_shared<RepairRepository>(), makeRepairGarage(), parent)
{
}

RepairViewModel::RepairViewModel(std::shared_ptr<const RepairRepository> repo, std::shared_ptr<const RepairGarage> garage,
                                 QObject *parent)
    : QObject(parent), m_repo(std::move(repo)), m_garage(std::move(garage))
{
}

RepairViewModel::~RepairViewModel() = default;

// Only stores the text. The list stays as it is until search() runs.
void RepairViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void RepairViewModel::setVehicleFilter(std::optional<VehicleCategory> filter)
{
    if (filter == m_vehicleFilter)
        return;
    m_vehicleFilter = filter;
    Q_EMIT vehicleFilterChanged();
}

QString RepairViewModel::vehicleFilterRaw() const
{
    return m_vehicleFilter ? m_vehicleFilter->rawValue() : QString();
}

// The parsed value is passed on even when it is absent, so text that names no category removes the
// filter.
void RepairViewModel::setVehicleFilterRaw(const QString &raw)
{
    setVehicleFilter(VehicleCategory::fromRawValue(raw));
}

void RepairViewModel::setLookupCategory(VehicleCategory category)
{
    if (category == m_lookupCategory)
        return;
    m_lookupCategory = category;
    Q_EMIT lookupCategoryChanged();
    Q_EMIT matchingRecentChanged();
}

// Unlike the filter, the lookup needs a category, so unknown text leaves the current one in place.
void RepairViewModel::setLookupCategoryRaw(const QString &raw)
{
    if (const std::optional<VehicleCategory> category = VehicleCategory::fromRawValue(raw))
        setLookupCategory(*category);
}

void RepairViewModel::setLookupBrand(const QString &brand)
{
    if (brand == m_lookupBrand)
        return;
    m_lookupBrand = brand;
    Q_EMIT lookupBrandChanged();
    Q_EMIT matchingRecentChanged();
}

void RepairViewModel::setLookupModel(const QString &model)
{
    if (model == m_lookupModel)
        return;
    m_lookupModel = model;
    Q_EMIT lookupModelChanged();
    Q_EMIT matchingRecentChanged();
}

void RepairViewModel::setLookupCode(const QString &code)
{
    if (code == m_lookupCode)
        return;
    m_lookupCode = code;
    // The code plays no part in matchingRecent(), so that list needs no signal here.
    Q_EMIT lookupCodeChanged();
}

void RepairViewModel::setProblemText(const QString &text)
{
    // Typed or pasted, the description never holds more than the limit.
    const QString kept = Graphemes::count(text) > problemTextLimit ? Graphemes::left(text, problemTextLimit) : text;
    // With 500 characters stored, typing one more gives a cut text equal to the stored one. The
    // signal is still sent so that a bound input field reads the value again and drops the extra
    // character.
    if (kept == m_problemText) {
        if (kept != text)
            Q_EMIT problemTextChanged();
        return;
    }
    m_problemText = kept;
    Q_EMIT problemTextChanged();
}

// Spaces around the text do not count: five letters padded with ten spaces are still five
// characters, below the minimum of eight.
bool RepairViewModel::problemLongEnough() const
{
    return Graphemes::count(m_problemText.trimmed()) >= hintMinimumCharacters;
}

QVariantMap RepairViewModel::lookupResultData() const
{
    return m_lookupResult ? m_lookupResult->toVariantMap() : QVariantMap();
}

QVariantList RepairViewModel::recentData() const
{
    QVariantList rows;
    for (const RecentLookup &item : m_recent)
        rows.append(item.toVariantMap());
    return rows;
}

// The category must match exactly, while an empty brand or model accepts every value. Brand and
// model ignore letter case, and the newest-first order of the history is kept.
QList<RecentLookup> RepairViewModel::matchingRecent() const
{
    QList<RecentLookup> matching;
    for (const RecentLookup &item : m_recent) {
        if (item.category != m_lookupCategory.rawValue())
            continue;
        if (!m_lookupBrand.isEmpty() && item.brand.compare(m_lookupBrand, Qt::CaseInsensitive) != 0)
            continue;
        if (!m_lookupModel.isEmpty() && item.model.compare(m_lookupModel, Qt::CaseInsensitive) != 0)
            continue;
        matching.append(item);
    }
    return matching;
}

QVariantList RepairViewModel::matchingRecentData() const
{
    QVariantList rows;
    for (const RecentLookup &item : matchingRecent())
        rows.append(item.toVariantMap());
    return rows;
}

// A failed search leaves the previous rows in place and only sets the error. If search 2 starts
// while search 1 is waiting, the counter stands at 2, so the answer to search 1 is dropped whether
// it succeeded or failed.
QCoro::Task<> RepairViewModel::search()
{
    QPointer<RepairViewModel> self(this);
    const quint64 generation = ++m_searchGeneration;
    setLoading(true);
    setLoadError(QString());
    QList<RepairEntry> found;
    try {
        found = co_await m_repo->search(m_query, m_vehicleFilter);
    } catch (...) {
        const QString description = describeRepairFailure(std::current_exception());
        // A newer search owns the list, its error and the loading flag.
        if (!self || self->m_searchGeneration != generation)
            co_return;
        self->setLoadError(description);
        self->setLoading(false);
        co_return;
    }
    if (!self || self->m_searchGeneration != generation)
        co_return;
    // The rows are replaced before loading ends, so a view reacting to isLoading already finds the
    // new list.
    self->m_entries.replace(std::move(found));
    self->setLoading(false);
}

// A request that is already running blocks a second one, so no counter is needed to order the
// answers.
QCoro::Task<> RepairViewModel::askProblemHint()
{
    if (!problemLongEnough() || m_hintLoading)
        co_return;
    // The request works on this copy, so typing during the wait does not alter the question.
    const QString text = m_problemText.trimmed();
    QPointer<RepairViewModel> self(this);
    setHintLoading(true);
    setHintError(QString());
    // Dropping the old hint makes hasHint false, so an earlier answer is not shown beside the new
    // request or its error.
    setHint(std::nullopt);
    // German devices ask for German; every other language falls back to English.
    const QString lang = Platform::current().locale().languageCode() == QLatin1String("de") ? QStringLiteral("de")
                                                                                             : QStringLiteral("en");
    QString answer;
    try {
        answer = co_await AiRepository::shared().problemHint(m_lookupCategory.rawValue(), m_lookupBrand.trimmed(),
                                                             m_lookupModel.trimmed(), text, lang);
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self) {
            self->setHintError(message);
            self->setHintLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // An empty answer still counts as a hint, because an optional holding an empty string differs
    // from an empty optional.
    self->setHint(answer);
    self->setHintLoading(false);
}

// Without a history owner there is no key to store under, so nothing is recorded. The owner is set
// by prefill().
void RepairViewModel::rememberLookup()
{
    if (!m_historyOwner)
        return;
    const RecentLookup item{m_lookupCategory.rawValue(), m_lookupBrand.trimmed(), m_lookupModel.trimmed(),
                            m_lookupCode.trimmed()};
    QList<RecentLookup> recent = m_recent;
    const QString identity = item.id();
    // Removing the earlier copy first moves a repeated lookup to the front with its latest
    // spelling. With ten stored, a repeat goes from ten to nine and back to ten; a new one makes
    // eleven, and the oldest is cut.
    recent.removeIf([&identity](const RecentLookup &stored) { return stored.id() == identity; });
    recent.prepend(item);
    if (recent.size() > historyLimit)
        recent.resize(historyLimit);
    setRecent(recent);
    // The rider's uid is part of the key, which keeps the histories of several riders on one
    // device apart.
    Platform::current().settings().setValue(historyKeyPrefix + *m_historyOwner, encodeRecentLookups(recent));
}

void RepairViewModel::setRecent(QList<RecentLookup> recent)
{
    if (recent == m_recent)
        return;
    m_recent = std::move(recent);
    Q_EMIT recentChanged();
    // matchingRecent is computed from this list, so both properties change together.
    Q_EMIT matchingRecentChanged();
}

// The owner stays set, so later lookups are recorded again. Without an owner only the list in
// memory is emptied.
void RepairViewModel::clearHistory()
{
    if (m_historyOwner)
        Platform::current().settings().remove(historyKeyPrefix + *m_historyOwner);
    setRecent({});
}

// The user is taken by value because the coroutine may outlive the caller's copy. The history is
// published before the garage is asked, so it appears even if the garage is slow or fails.
QCoro::Task<> RepairViewModel::prefill(User user)
{
    QPointer<RepairViewModel> self(this);
    m_historyOwner = user.uid;
    const std::optional<QByteArray> stored = Platform::current().settings().bytes(historyKeyPrefix + user.uid);
    setRecent(stored ? decodeRecentLookups(*stored) : QList<RecentLookup>());

    QList<RepairVehicle> vehicles;
    try {
        vehicles = co_await m_garage->getScooters(user.uid);
    } catch (...) {
        // An unreadable garage is an empty one; the form simply is not prefilled.
        vehicles.clear();
    }
    if (!self)
        co_return;
    if (!vehicles.isEmpty()) {
        const auto selected = std::find_if(vehicles.cbegin(), vehicles.cend(),
                                           [](const RepairVehicle &vehicle) { return vehicle.isSelected; });
        // The first vehicle stands in when none is marked as active.
        const RepairVehicle vehicle = selected != vehicles.cend() ? *selected : vehicles.first();
        // This comparison must come before the setters below, which would make both sides equal.
        // If the form already shows this vehicle, the typed code and a running lookup are kept.
        if (m_lookupBrand != vehicle.brand || m_lookupModel != vehicle.model || m_lookupCategory != vehicle.vehicleCategory) {
            // Raising the counter makes a running lookup drop its answer. That lookup then no
            // longer clears the progress state, so it is cleared here.
            ++m_lookupGeneration;
            stopFollowing();
            setLookupCode(QString());
            setLookupResult(std::nullopt);
            setLookupStatus(QString());
            setLookingUp(false);
        }
        setLookupCategory(vehicle.vehicleCategory);
        setLookupBrand(vehicle.brand);
        setLookupModel(vehicle.model);
        setVehicleFilter(vehicle.vehicleCategory);
        co_return;
    }
    // No vehicle, or an unreadable garage: the brand and model are emptied and a running lookup is
    // abandoned, but the typed code stays.
    ++m_lookupGeneration;
    stopFollowing();
    setLookupBrand(QString());
    setLookupModel(QString());
    setLookupResult(std::nullopt);
    setLookupStatus(QString());
    setLookingUp(false);
    // The first category from the rider's profile is used; without one, the current category and
    // filter remain.
    if (!user.vehicleCategories.isEmpty()) {
        setLookupCategory(user.vehicleCategories.first());
        setVehicleFilter(user.vehicleCategories.first());
    }
}

QCoro::Task<> RepairViewModel::prefillAndSearch(std::optional<User> user)
{
    QPointer<RepairViewModel> self(this);
    if (user)
        co_await prefill(*user);
    // The object may have been destroyed while prefill() was waiting.
    if (self)
        co_await self->search();
}

void RepairViewModel::appear()
{
    std::optional<User> user;
    Platform &platform = Platform::current();
    if (platform.hasShared<AuthViewModel>())
        user = platform.shared<AuthViewModel>().currentUser();
    // The task runs at once up to its first wait and continues after the returned object is
    // dropped. With no signed-in rider it goes straight to the search.
    prefillAndSearch(std::move(user));
}

void RepairViewModel::startSearch()
{
    search();
}

void RepairViewModel::startLookup()
{
    lookup();
}

void RepairViewModel::startRepeatLookup(const QString &recentId)
{
    for (const RecentLookup &item : m_recent) {
        if (item.id() == recentId) {
            // The task takes its own copy of the item, because the lookup rewrites m_recent before
            // it first waits. For the same reason the loop must end here: its iterators may no
            // longer be valid.
            repeatLookup(item);
            return;
        }
    }
}

void RepairViewModel::startProblemHint()
{
    askProblemHint();
}

void RepairViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void RepairViewModel::setLoadError(const QString &error)
{
    if (error == m_loadError)
        return;
    m_loadError = error;
    Q_EMIT loadErrorChanged();
}

void RepairViewModel::setHint(std::optional<QString> hint)
{
    // No hint and an empty hint compare as different, so going from one to the other signals.
    if (hint == m_hintText)
        return;
    m_hintText = std::move(hint);
    Q_EMIT hintTextChanged();
}

void RepairViewModel::setHintError(const QString &error)
{
    if (error == m_hintError)
        return;
    m_hintError = error;
    Q_EMIT hintErrorChanged();
}

void RepairViewModel::setHintLoading(bool loading)
{
    if (loading == m_hintLoading)
        return;
    m_hintLoading = loading;
    Q_EMIT hintLoadingChanged();
}

void RepairViewModel::setLookingUp(bool lookingUp)
{
    if (lookingUp == m_isLookingUp)
        return;
    m_isLookingUp = lookingUp;
    Q_EMIT isLookingUpChanged();
}

void RepairViewModel::setLookupResult(std::optional<RepairEntry> result)
{
    if (result == m_lookupResult)
        return;
    m_lookupResult = std::move(result);
    Q_EMIT lookupResultChanged();
}

void RepairViewModel::setLookupError(const QString &error)
{
    if (error == m_lookupError)
        return;
    m_lookupError = error;
    Q_EMIT lookupErrorChanged();
}

void RepairViewModel::setLookupStatus(const QString &status)
{
    if (status == m_lookupStatus)
        return;
    m_lookupStatus = status;
    Q_EMIT lookupStatusChanged();
}

#include "moc_RepairViewModel.cpp"
