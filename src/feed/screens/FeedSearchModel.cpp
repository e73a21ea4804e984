/*
 * Runs a delayed search whose answer fills the rows, and reads the document behind a chosen row.
 * setQuery() cancels the token of the previous run and starts runSearch() with a new one, so an
 * outdated run stops at its next token check. Both coroutines hold the model through a QPointer,
 * as it may be gone when they resume. The counters, m_pending, the rows and the message together
 * decide whether the no-results text shows, which is why updateShowsNoResults() follows their
 * changes.
 */
#include "FeedSearchModel.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "core/Clock.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"
#include "text/Trimming.h"


namespace {

QVariantMap searchRequest(const QString &query)
{
    return {{QStringLiteral("query"), query}};
}

// Rethrowing is the way to get the type back from an exception_ptr: a BackendError gives its own
// message, anything else a general text.
QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}

} // namespace

FeedSearchModel::FeedSearchModel(QObject *parent) : QObject(parent) {}

FeedSearchModel::~FeedSearchModel()
{
    m_search.cancel();
}

void FeedSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    m_search.cancel();
    // A cancelled source stays cancelled, so the new run needs a fresh one; the old run keeps its
    // cancelled token.
    m_search = CancellationSource();
    // Set before the pause begins, so the no-results text stays away from the first keystroke
    // until the answer. A query of " a " trims to one character and is not pending.
    m_pending = Graphemes::count(trimSpacesAndTabs(m_query)) >= minimumLength;
    runSearch(QPointer<FeedSearchModel>(this), m_query, m_search.token());
    updateShowsNoResults();
}

void FeedSearchModel::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
    updateShowsNoResults();
}

bool FeedSearchModel::showsNoResults() const
{
    return Graphemes::count(trimSpacesAndTabs(m_query)) >= minimumLength && !m_pending && m_results.count() == 0
        && !busy() && m_message.isEmpty();
}

// The getter computes its value afresh; m_showsNoResults only remembers what was last announced,
// to signal real changes.
void FeedSearchModel::updateShowsNoResults()
{
    const bool shows = showsNoResults();
    if (shows == m_showsNoResults)
        return;
    m_showsNoResults = shows;
    Q_EMIT showsNoResultsChanged();
}

// Signals only when the overall state flips: if a search ends while a read still runs, busy()
// stays true and busyChanged is not emitted.
void FeedSearchModel::changeBusy(int &counter, int delta)
{
    const bool before = busy();
    counter += delta;
    if (busy() != before)
        Q_EMIT busyChanged();
    updateShowsNoResults();
}

QCoro::Task<> FeedSearchModel::runSearch(QPointer<FeedSearchModel> self, QString query, CancellationToken token)
{
    // Nothing has been awaited yet, so `self` needs no test here. Too short a query clears the old
    // rows without a pause.
    if (Graphemes::count(trimSpacesAndTabs(query)) < minimumLength) {
        self->m_results.setRows({});
        self->updateShowsNoResults();
        co_return;
    }
    const bool slept = co_await Platform::current().clock().sleep(debounceMs, token);
    if (!slept || token.isCancelled() || !self)
        co_return;
    self->changeBusy(self->m_searching, +1);
    QVariant answer;
    std::exception_ptr failure;
    try {
        answer = co_await Platform::current().backend().functions->call(QStringLiteral("searchCommunityFeed"),
                                                                        searchRequest(Graphemes::left(query, maximumLength)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Lowered before the token check, because a stale run raised the counter too; returning first
    // would leave the model busy for good.
    self->changeBusy(self->m_searching, -1);
    // A newer query (or the sheet's end) made this answer stale: it is dropped, and never shown.
    if (token.isCancelled())
        co_return;
    self->m_pending = false;
    if (failure) {
        self->updateShowsNoResults();
        self->setMessage(featureText(describe(failure), QStringLiteral("Search is unavailable. The new server "
                                                                      "version and search index are required.")));
        co_return;
    }
    self->m_results.setRows(FeedSearchHit::rowsOf(answer));
    self->updateShowsNoResults();
}

void FeedSearchModel::cancelSearch()
{
    m_search.cancel();
}

void FeedSearchModel::openRow(int row)
{
    // While a search or a read runs, taps are ignored, so a second tap cannot start a second read.
    if (row < 0 || row >= m_results.count() || busy())
        return;
    const FeedSearchHit hit = m_results.rows().at(row);
    if (hit.collection == QStringLiteral("users")) {
        // The choice is announced before the close, so the presenter already has the profile set
        // when the sheet goes and the feed does not become active in between.
        Q_EMIT userChosen(hit.id);
        Q_EMIT closeRequested();
        return;
    }
    open(hit);
}

QCoro::Task<> FeedSearchModel::open(FeedSearchHit hit)
{
    return runOpen(QPointer<FeedSearchModel>(this), std::move(hit));
}

QCoro::Task<> FeedSearchModel::runOpen(QPointer<FeedSearchModel> self, FeedSearchHit hit)
{
    const bool video = hit.collection == FeedItem::shortsCollection;
    if (!video && hit.collection != FeedItem::postsCollection)
        co_return;
    self->changeBusy(self->m_opening, +1);
    DocumentSnapshot snapshot;
    std::exception_ptr failure;
    try {
        snapshot = co_await Platform::current().backend().database->getDocument(DocumentPath(hit.collection, hit.id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->changeBusy(self->m_opening, -1);
    if (failure) {
        self->setMessage(describe(failure));
        co_return;
    }
    const QVariant hidden = snapshot.data.value(QStringLiteral("isHiddenByModerator"));
    // Only a stored boolean true hides the item; a missing field or another type does not. A
    // missing or hidden document ends here without a signal, so the sheet stays open.
    if (!snapshot.exists || (hidden.typeId() == QMetaType::Bool && hidden.toBool()))
        co_return;
    const FeedItem item = video ? FeedItem::video(ShortVideo::fromDocument(snapshot.id, snapshot.data))
                                : FeedItem::post(Post::fromDocument(snapshot.id, snapshot.data));
    Q_EMIT self->itemChosen(item);
    Q_EMIT self->closeRequested();
}

#include "moc_FeedSearchModel.cpp"
