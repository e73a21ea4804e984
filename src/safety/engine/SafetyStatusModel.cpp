/*
 * Fetches the rider's safety status, runs the rider's actions on it and reports changes through
 * signals. The public methods wrap `this` in a Self handle that is tested again after a wait, so a
 * model deleted meanwhile is not touched. invite(), remove() and autoOptIn() go through
 * performOn(), which drops an action while m_busy is set, then change something on the server and
 * fetch the status anew. A fetched status goes to the fields, the cache and the hand-off, in that
 * order.
 */
#include "SafetyStatusModel.h"

#include "SafetyStatusCache.h"
#include "SafetyStatusHandOff.h"
#include "SafetyViewModel.h"
#include "SignedInRider.h"
#include "backend/BackendError.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <exception>

namespace {

const QString failedActionText =
    QStringLiteral("This action could not be completed. Please check the setup and try again.");

// The description an error gives of itself, as the rider would read it.
QString describe(const std::exception_ptr &error)
{
    // The handlers are tried in order: a BackendError gives its own message(), and whatever is not
    // a std::exception falls through to the fixed text.
    try {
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
    // The type test keeps toBool() from converting: the number 1, the text "true" and a missing
    // key all count as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

SafetyStatusModel::SafetyStatusModel(QObject *parent) : QObject(parent)
{
    if (std::optional<QVariantMap> cached = SafetyStatusCache::load())
        setStatus(*cached);
}

QCoro::Task<QVariantMap> SafetyStatusModel::call(QString name, QVariantMap payload)
{
    return SafetyViewModel::call(std::move(name), std::move(payload));
}

QCoro::Task<> SafetyStatusModel::perform(Action action)
{
    return performOn(Self(this), std::move(action));
}

QCoro::Task<> SafetyStatusModel::refresh()
{
    const Self self(this);
    // The lambda captures the handle and not `this`, so it stays valid when the model goes away
    // first.
    return performOn(self, [self] { return refreshOn(self); });
}

QCoro::Task<> SafetyStatusModel::refreshNow()
{
    // Bypasses performOn(): m_busy is neither tested nor set, and a failure reaches the caller as
    // an exception.
    return refreshOn(Self(this));
}

QCoro::Task<> SafetyStatusModel::invite(QString email)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("email"), email}};
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("inviteSafetyContact"), payload);
    });
}

QCoro::Task<> SafetyStatusModel::remove(QString contactId)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("contactId"), contactId}};
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("removeSafetyContact"), payload);
    });
}

QCoro::Task<> SafetyStatusModel::autoOptIn(bool optIn)
{
    const Self self(this);
    QVariantMap payload{{QStringLiteral("autoOptIn"), optIn}, {QStringLiteral("consentVersion"), consentVersion}};
    return performOn(self, [self, payload] {
        return callThenRefresh(self, QStringLiteral("saveSafetyPreferences"), payload);
    });
}

QCoro::Task<> SafetyStatusModel::fallDetection(bool enabled)
{
    return fallDetectionOn(Self(this), enabled);
}

QCoro::Task<> SafetyStatusModel::rebuildSearch()
{
    const Self self(this);
    return performOn(self, [self] { return rebuildOn(self); });
}

QCoro::Task<> SafetyStatusModel::performOn(Self self, Action action)
{
    // A call that arrives while another action runs ends here, with no error and no message.
    if (!self || self->m_busy)
        co_return;
    self->setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // Kept instead of rethrown, so that success and failure share the test of `self` and the
        // busy reset below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->setMessage(featureText(describe(failure), failedActionText));
    // Comes after the message, so whoever reacts to busyChanged already finds the failure text.
    self->setBusy(false);
}

QCoro::Task<> SafetyStatusModel::refreshOn(Self self)
{
    // Read before the wait, because the comparison below needs the rider who was signed in when
    // the question was sent.
    const std::optional<QString> asker = signedInRiderId();
    QVariantMap status = co_await call(QStringLiteral("getSafetyStatus"), QVariantMap());
    // The answer describes the rider who asked. Once another rider is signed in it must not reach
    // that rider's screen, cache, relay eligibility or fall detection.
    if (signedInRiderId() != asker)
        co_return;
    // Only the fields depend on the model; the cache and the hand-off are served without it.
    if (self)
        self->setStatus(status);
    SafetyStatusCache::save(status);
    handOffSafetyStatus(status);
}

// When the first call throws, no refresh follows. When only the refresh throws, the caller sees a
// failure although the server has already accepted the change.
QCoro::Task<> SafetyStatusModel::callThenRefresh(Self self, QString name, QVariantMap payload)
{
    co_await call(std::move(name), std::move(payload));
    co_await refreshOn(self);
}

// Follows the steps of performOn(), with the local switch-off placed between setting busy and the
// first wait.
QCoro::Task<> SafetyStatusModel::fallDetectionOn(Self self, bool enabled)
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

// Stores collection, cursor and count after each unfinished answer, so a run that ends by an error
// or at the limit can go on from the last stored position. Starting at 0, an answer with 40
// entries stores 40; a second one with 25 and `done` reports 65 and resets the count to 0.
QCoro::Task<> SafetyStatusModel::rebuildOn(Self self)
{
    for (int calls = 0; self; ++calls) {
        QVariantMap payload{{QStringLiteral("collection"), self->m_searchCollection},
                            {QStringLiteral("cursor"), self->m_searchCursor}};
        const QVariantMap answer = co_await call(QStringLiteral("rebuildFeedSearchIndex"), std::move(payload));
        if (!self)
            co_return;
        const qint64 indexed = self->m_searchIndexed + int64(answer, QStringLiteral("indexed"));
        if (isTrue(answer, QStringLiteral("done"))) {
            self->setMessage(featureText(QStringLiteral("Suchindex aufgebaut: "), QStringLiteral("Search index built: "))
                             + QString::number(indexed));
            self->setSearchProgress(QStringLiteral("shorts"), QString(), 0);
            co_return;
        }
        self->setSearchProgress(str(answer, QStringLiteral("collection")).value_or(QString()),
                                str(answer, QStringLiteral("cursor")).value_or(QString()), indexed);
        // `calls` starts at 0: with a limit of 3, the third unfinished answer arrives at 2 and
        // ends the run. A finished one has already returned above.
        if (calls == rebuildCallLimit - 1) {
            self->setMessage(featureText(QStringLiteral("Teilindex aufgebaut. Bitte erneut starten."),
                                         QStringLiteral("Partial index built. Please run again.")));
            co_return;
        }
    }
}

void SafetyStatusModel::setStatus(const QVariantMap &status)
{
    m_safety = status;
    m_postal = m_safety;
    // One signal covers both copies, so it is sent after both are assigned.
    Q_EMIT safetyChanged();
}

void SafetyStatusModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void SafetyStatusModel::setMessage(const QString &message)
{
    m_message = message;
    // Sent even when the text is unchanged, so that the same failure twice in a row is announced
    // twice.
    Q_EMIT messageChanged();
}

void SafetyStatusModel::setSearchProgress(QString collection, QString cursor, qint64 indexed)
{
    m_searchCollection = std::move(collection);
    m_searchCursor = std::move(cursor);
    m_searchIndexed = indexed;
    Q_EMIT searchProgressChanged();
}
