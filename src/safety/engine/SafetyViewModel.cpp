/*
 * Holds the safety status for the screens and runs the rider's actions as coroutines, all reaching
 * the server through call(). Public methods hand a QPointer to static coroutines, which test it
 * after each wait before touching the model. performOn() and fallDetectionOn() share m_busy, so
 * only one such action runs at a time, and both turn a failure into the message. refreshOn()
 * spreads a new status to the fields, the cache and the hand-off; refresh() also marks the model
 * loaded when no status came.
 */
#include "SafetyViewModel.h"

#include "Platform.h"
#include "SafetyStatusCache.h"
#include "SafetyStatusHandOff.h"
#include "SignedInRider.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace {

const QString failedActionText =
    QStringLiteral("This action could not be completed. Please check the setup and try again.");

// The description an error gives of itself, as the rider would read it.
QString describe(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to get at the type of an exception held by an exception_ptr.
        std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        return backendError.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return failedActionText;
    }
}

bool isTrue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    // toBool() alone would accept numbers and texts as well; only a stored boolean true counts
    // here.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

SafetyViewModel::SafetyViewModel(QObject *parent) : QObject(parent)
{
    // A cached copy also sets m_loaded, through setStatus(); without one the model starts empty
    // and not loaded.
    if (std::optional<QVariantMap> cached = SafetyStatusCache::load())
        setStatus(*cached);
}

QCoro::Task<QVariantMap> SafetyViewModel::call(QString name, QVariantMap payload)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // The client is looked up at each call: a platform installed later must not meet a stale one.
    Functions &functions = *Platform::current().backend().functions;
    const QVariant answer = co_await functions.call(std::move(name), std::move(payload));
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return QVariantMap();
    co_return answer.toMap();
}

QCoro::Task<> SafetyViewModel::perform(Action action)
{
    return performOn(Self(this), std::move(action));
}

QCoro::Task<> SafetyViewModel::refresh()
{
    const Self self(this);
    // Goes through refreshMarkingLoaded(), unlike refreshNow(), which leaves m_loaded alone when
    // its fetch fails.
    return performOn(self, [self] { return refreshMarkingLoaded(self); });
}

QCoro::Task<> SafetyViewModel::refreshNow()
{
    return refreshOn(Self(this));
}

QCoro::Task<> SafetyViewModel::invite(QString email)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("email"), email}};
    // The lambda is no coroutine itself: it passes copies of its captures to callThenRefresh(),
    // whose frame keeps them for as long as the calls run.
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("inviteSafetyContact"), payload);
    });
}

QCoro::Task<> SafetyViewModel::remove(QString contactId)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("contactId"), contactId}};
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("removeSafetyContact"), payload);
    });
}

QCoro::Task<> SafetyViewModel::autoOptIn(bool optIn)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("autoOptIn"), optIn}, {QStringLiteral("consentVersion"), consentVersion}};
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("saveSafetyPreferences"), payload);
    });
}

QCoro::Task<> SafetyViewModel::fallDetection(bool enabled)
{
    return fallDetectionOn(Self(this), enabled);
}

QCoro::Task<> SafetyViewModel::rebuildSearch()
{
    const Self self(this);
    return performOn(self, [self] { return rebuildOn(self); });
}

// `action` is taken by value, so the function object and its captures live in this coroutine's
// frame until the action has ended.
QCoro::Task<> SafetyViewModel::performOn(Self self, Action action)
{
    if (!self || self->m_busy)
        co_return;
    self->setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // On success the message is left as it is, so a text set by the action itself, such as the
    // result of rebuildOn(), survives.
    if (failure)
        self->setMessage(featureText(describe(failure), failedActionText));
    self->setBusy(false);
}

QCoro::Task<> SafetyViewModel::refreshOn(Self self)
{
    // Taken before the wait. An answer dropped by the comparison below ends the coroutine
    // normally, so performOn() reports no failure for it.
    const std::optional<QString> asker = signedInRiderId();
    QVariantMap status = co_await call(QStringLiteral("getSafetyStatus"), QVariantMap());
    // The answer describes the rider who asked. Once another rider is signed in it must not reach
    // that rider's screen, cache, relay eligibility or fall detection.
    if (signedInRiderId() != asker)
        co_return;
    if (self)
        self->setStatus(status);
    // save() strips the volatile keys from its own copy, so the hand-off below still gets the full
    // status.
    SafetyStatusCache::save(status);
    handOffSafetyStatus(status);
}

// The refresh runs only after the server has accepted the change, so the status it fetches can
// already reflect it.
QCoro::Task<> SafetyViewModel::callThenRefresh(Self self, QString name, QVariantMap payload)
{
    co_await call(std::move(name), std::move(payload));
    co_await refreshOn(self);
}

QCoro::Task<> SafetyViewModel::fallDetectionOn(Self self, bool enabled)
{
    if (!self || self->m_busy)
        co_return;
    self->setBusy(true);
    // Switching off must not wait for the server: the rider said stop, and a detector that keeps
    // running against the rider's wish is worse than a status that is briefly out of date.
    if (!enabled)
        switchOffFallDetection();
    std::exception_ptr failure;
    try {
        QVariantMap payload{{QStringLiteral("fallDetectionOptIn"), enabled},
                            {QStringLiteral("consentVersion"), consentVersion}};
        // A failed save skips the refresh and with it the hand-off, so a local switch-off stays in
        // force.
        co_await callThenRefresh(self, QStringLiteral("saveSafetyPreferences"), std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->setMessage(featureText(describe(failure), failedActionText));
    self->setBusy(false);
}

// Asks the server for one portion after another, sending back the collection and cursor of the
// previous answer. The loop ends when the server says `done`, when the call limit is reached, when
// the model is gone or when a call throws; in the last case the stored progress stays for the next
// run.
QCoro::Task<> SafetyViewModel::rebuildOn(Self self)
{
    for (int calls = 0; self; ++calls) {
        QVariantMap payload{{QStringLiteral("collection"), self->m_searchCollection},
                            {QStringLiteral("cursor"), self->m_searchCursor}};
        const QVariantMap answer = co_await call(QStringLiteral("rebuildFeedSearchIndex"), std::move(payload));
        if (!self)
            co_return;
        // Added to the stored total, so the count carries over between runs: 300 from an
        // unfinished run plus 20 now gives 320.
        const qint64 indexed = self->m_searchIndexed + int64(answer, QStringLiteral("indexed"));
        if (isTrue(answer, QStringLiteral("done"))) {
            self->setMessage(featureText(QStringLiteral("Suchindex aufgebaut: "), QStringLiteral("Search index built: "))
                             + QString::number(indexed));
            // Back to the initial values, so the next run starts a new rebuild and does not
            // continue the finished one.
            self->setSearchProgress(QStringLiteral("shorts"), QString(), 0);
            co_return;
        }
        self->setSearchProgress(str(answer, QStringLiteral("collection")).value_or(QString()),
                                str(answer, QStringLiteral("cursor")).value_or(QString()), indexed);
        // With the limit of 100, `calls` runs from 0 to 99, and the hundredth unfinished answer
        // ends the run. Its progress is already stored above, so the next run continues behind it.
        if (calls == rebuildCallLimit - 1) {
            self->setMessage(featureText(QStringLiteral("Teilindex aufgebaut. Bitte erneut starten."),
                                         QStringLiteral("Partial index built. Please run again.")));
            co_return;
        }
    }
}

QCoro::Task<> SafetyViewModel::refreshMarkingLoaded(Self self)
{
    try {
        co_await refreshOn(self);
    } catch (...) {
        if (self)
            self->setLoaded();
        // Passed on so that performOn() can turn it into the message; swallowing it here would
        // make a failed refresh look like a success.
        throw;
    }
    // After a stored status this changes nothing, because setStatus() has set the flag; it matters
    // when refreshOn() dropped the answer.
    if (self)
        self->setLoaded();
}

void SafetyViewModel::setStatus(const QVariantMap &status)
{
    m_safety = status;
    m_postal = m_safety;
    Q_EMIT safetyChanged();
    // Last, so that the status is in place when loadedChanged is sent.
    setLoaded();
}

void SafetyViewModel::setLoaded()
{
    // The flag goes from false to true once and is not reset, so loadedChanged is sent at most
    // once per model.
    if (m_loaded)
        return;
    m_loaded = true;
    Q_EMIT loadedChanged();
}

void SafetyViewModel::setBusy(bool busy)
{
    // The signal marks real changes only, unlike messageChanged, which is sent for each
    // assignment.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void SafetyViewModel::setMessage(const QString &message)
{
    m_message = message;
    Q_EMIT messageChanged();
}

void SafetyViewModel::setSearchProgress(QString collection, QString cursor, qint64 indexed)
{
    m_searchCollection = std::move(collection);
    m_searchCursor = std::move(cursor);
    m_searchIndexed = indexed;
    // The three values belong together, so a single signal follows once all are assigned.
    Q_EMIT searchProgressChanged();
}

#include "moc_SafetyViewModel.cpp"
