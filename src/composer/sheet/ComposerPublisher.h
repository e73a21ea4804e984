#pragma once

#include "data/records/Post.h"
#include "session/User.h"

#include "vehicles/VehicleCategory.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <optional>

class FeedViewModel;

// Where the composer hands a finished post: the feed state, which publishes it in work of its own
// that outlives the composer and reports through its upload state.
class ComposerPublisher
{
public:
    virtual ~ComposerPublisher() = default;

    // The movie file belongs to the publish from then on. `draftVersion` is the version of the
    // rider's draft the post was made from (ComposerDraft::version): a success clears that draft
    // unless the rider changed it since.
    virtual void uploadVideo(const QString &path, VehicleCategory category, const QString &caption, const User &user,
                             quint64 draftVersion) = 0;
    virtual void createPost(VehicleCategory category, PostType type, const QString &text,
                            const std::optional<QByteArray> &imageJpeg, const User &user, quint64 draftVersion) = 0;
    // The longest video the rider may publish, in whole seconds.
    virtual qint64 maxVideoSeconds(const User &user) const = 0;
};

// The feed tab's feed state as the publisher; publishing without one sends nothing.
class FeedPublisher final : public ComposerPublisher
{
public:
    explicit FeedPublisher(FeedViewModel *feed);

    void uploadVideo(const QString &path, VehicleCategory category, const QString &caption, const User &user,
                     quint64 draftVersion) override;
    void createPost(VehicleCategory category, PostType type, const QString &text,
                    const std::optional<QByteArray> &imageJpeg, const User &user, quint64 draftVersion) override;
    qint64 maxVideoSeconds(const User &user) const override;

private:
    QPointer<FeedViewModel> m_feed;
};
