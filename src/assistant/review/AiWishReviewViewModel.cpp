/*
 * Loads the open suggestions and sends decisions on them, both as coroutines that report into the
 * same error text. The work runs in static functions holding a QPointer, because the model may be
 * destroyed while the server's answer is awaited. Each clears the last error first, stores a
 * thrown failure, and touches the model again only after checking that it still exists.
 */
#include "AiWishReviewViewModel.h"

#include "client/AiApiError.h"
#include "client/AiRepository.h"

AiWishReviewViewModel::AiWishReviewViewModel(QObject *parent) : QObject(parent)
{
}

void AiWishReviewViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    // Starts out true, so the first load signals only its end.
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void AiWishReviewViewModel::setBusyId(std::optional<QString> id)
{
    if (m_busyId == id)
        return;
    m_busyId = std::move(id);
    Q_EMIT busyIdChanged();
}

void AiWishReviewViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

QCoro::Task<> AiWishReviewViewModel::refresh()
{
    return refreshOn(Self(this));
}

QCoro::Task<> AiWishReviewViewModel::decide(AiWishItem item, bool approve)
{
    return decideOn(Self(this), std::move(item), approve);
}

void AiWishReviewViewModel::startDecide(const QString &id, bool approve)
{
    // find() returns a copy, so the decision does not depend on the list staying unchanged.
    if (std::optional<AiWishItem> item = m_items.find(id))
        decide(*item, approve);
}

QCoro::Task<> AiWishReviewViewModel::refreshOn(Self self)
{
    self->setLoading(true);
    self->setError(std::nullopt);
    QList<AiWishItem> items;
    std::exception_ptr failure;
    try {
        items = co_await AiRepository::shared().reviewList();
    } catch (...) {
        failure = std::current_exception();
    }
    // The model is gone, so the result is dropped.
    if (!self)
        co_return;
    if (failure)
        self->setError(aiMessage(failure));
    else
        self->m_items.replace(std::move(items));
    self->setLoading(false);
}

QCoro::Task<> AiWishReviewViewModel::decideOn(Self self, AiWishItem item, bool approve)
{
    // The check and setBusyId() run before the first wait, so a second call on the main thread
    // already finds the id set.
    if (self->m_busyId)
        co_return;
    self->setBusyId(item.id);
    self->setError(std::nullopt);
    std::exception_ptr failure;
    try {
        co_await AiRepository::shared().reviewDecide(item.id, approve);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->setError(aiMessage(failure));
    else
        self->m_items.remove(item.id);
    // Cleared after success and failure alike; otherwise no further decision could be sent.
    self->setBusyId(std::nullopt);
}

#include "moc_AiWishReviewViewModel.cpp"
