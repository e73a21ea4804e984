#pragma once

#include <QString>
#include <qcorotask.h>

#include <memory>

// What the feed's video upload needs of the post composer: the length of a movie, its compression,
// and the clean-up of the rider's drafts once something was published.
class ComposerServices
{
public:
    virtual ~ComposerServices() = default;

    // Whole seconds, a fraction counting as a full second; throws FeedRepositoryError::unreadableMedia
    // for a movie without a positive, finite length.
    virtual QCoro::Task<qint64> durationSeconds(QString filePath) = 0;
    // The compressed copy's path, or `filePath` itself when no compression was possible; never throws.
    virtual QCoro::Task<QString> compressToMP4(QString filePath) = 0;
    // Deletes the rider's composer drafts; errors are ignored.
    virtual void clearDrafts(const QString &uid) = 0;
};

// The composer services the feed uses, one per platform, reached as
// Platform::current().shared<ComposerServiceSlot>(). Until the composer installs its own, no movie
// can be measured (so no video is sent), compression keeps the file and there are no drafts.
class ComposerServiceSlot
{
public:
    ComposerServiceSlot();
    ~ComposerServiceSlot();

    ComposerServices &current() { return *m_current; }
    void install(std::unique_ptr<ComposerServices> services);

private:
    std::unique_ptr<ComposerServices> m_current;
};
