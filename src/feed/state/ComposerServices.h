#pragma once

#include <QString>
#include <qcorotask.h>

#include <functional>
#include <memory>

// What the feed's video upload needs of the post composer: the length of a movie, its compression,
// and the clean-up of the rider's draft once a post made from it was published.
class ComposerServices
{
public:
    virtual ~ComposerServices() = default;

    // Whole seconds, a fraction counting as a full second; throws FeedRepositoryError::unreadableMedia
    // for a movie without a positive, finite length.
    virtual QCoro::Task<qint64> durationSeconds(QString filePath) = 0;
    // The compressed copy's path, or `filePath` itself when no compression was possible; never throws.
    virtual QCoro::Task<QString> compressToMP4(QString filePath) = 0;
    // Deletes the rider's composer draft once a post made from its version `version` is out, unless
    // the rider changed the draft since; errors are ignored.
    virtual void clearPublishedDraft(const QString &uid, quint64 version) = 0;
};

// The composer services the feed uses, one per platform, reached as
// Platform::current().shared<ComposerServiceSlot>(). Each platform's slot starts with the services
// the composer's library offers when it is loaded (offerDefault()); without that library no movie
// can be measured (so no video is sent), compression keeps the file and there are no drafts.
class ComposerServiceSlot
{
public:
    ComposerServiceSlot();
    ~ComposerServiceSlot();

    ComposerServices &current() { return *m_current; }
    void install(std::unique_ptr<ComposerServices> services);

    // Makes every slot made from now on start with what `make` returns. Called once, when the
    // composer's library loads.
    static void offerDefault(std::function<std::unique_ptr<ComposerServices>()> make);

private:
    std::unique_ptr<ComposerServices> m_current;
};
