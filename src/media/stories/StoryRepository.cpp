/*
 * Builds the request for each story operation and sends it through the platform's function client.
 * Listing parses the answer; the other three share one helper that waits for the call and discards
 * what it returns.
 */
#include "StoryRepository.h"

#include "Platform.h"
#include "backend/Functions.h"

namespace {

Functions &functions()
{
    return *Platform::current().backend().functions;
}

QVariantMap publishRequest(const QByteArray &jpeg, const QString &expectedUid)
{
    // Base64 turns 3 bytes into 4 characters, so a JPEG of 4194304 bytes becomes a text of
    // 5592408. It is plain ASCII, which Latin-1 carries unchanged.
    return {{QStringLiteral("imageBase64"), QString::fromLatin1(jpeg.toBase64())},
            {QStringLiteral("expectedUid"), expectedUid}};
}

QVariantMap reportRequest(const QString &storyId, const QString &reason)
{
    return {{QStringLiteral("targetType"), QStringLiteral("story")},
            {QStringLiteral("targetId"), storyId},
            {QStringLiteral("reason"), reason}};
}

QCoro::Task<QList<RideStory>> readList()
{
    const QVariant answer = co_await functions().call(StoryRepository::listFunction, QVariantMap());
    co_return RideStory::listFromAnswer(answer);
}

// Name and request are taken by value, so they live in the coroutine while the call is under way.
QCoro::Task<> callIgnoringAnswer(QString name, QVariantMap request)
{
    co_await functions().call(std::move(name), std::move(request));
}

} // namespace

QCoro::Task<QList<RideStory>> StoryRepository::list() const
{
    // The free coroutine holds no pointer to this repository.
    return readList();
}

QCoro::Task<> StoryRepository::publish(QByteArray jpeg, QString expectedUid) const
{
    return callIgnoringAnswer(publishFunction, publishRequest(jpeg, expectedUid));
}

QCoro::Task<> StoryRepository::remove(QString storyId) const
{
    return callIgnoringAnswer(deleteFunction, {{QStringLiteral("id"), storyId}});
}

QCoro::Task<> StoryRepository::report(QString storyId, QString reason) const
{
    return callIgnoringAnswer(reportFunction, reportRequest(storyId, reason));
}
