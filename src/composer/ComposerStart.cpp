#include "ComposerStart.h"

#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/TemporaryMovies.h"
#include "video/VideoPreparation.h"

#include "FeedViewSlots.h"
#include "state/ComposerServices.h"

#include <QUrl>

namespace {

// The feed's video upload measures and compresses through the composer, and clears its drafts.
class ComposerFeedServices final : public ComposerServices
{
public:
    QCoro::Task<qint64> durationSeconds(QString filePath) override
    {
        return VideoPreparation::durationSeconds(std::move(filePath));
    }
    QCoro::Task<QString> compressToMP4(QString filePath) override
    {
        return VideoPreparation::compressToMP4(std::move(filePath));
    }
    void clearDrafts(const QString &uid) override { ComposerDraft::clear(uid); }
};

// The feed screen takes the composer through its slot, and the feed its services, as soon as this
// library is loaded.
[[maybe_unused]] const bool composerProvided = [] {
    FeedViewSlots::provide(QStringLiteral("composer"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Composer/sheet/qml/CreatePostSheetView.qml")));
    ComposerServiceSlot::offerDefault([] { return std::make_unique<ComposerFeedServices>(); });
    return true;
}();

} // namespace

void startComposer(const QString &applicationSupport)
{
    ComposerFolders::current().applicationSupport = applicationSupport;
    TemporaryMovies::sweep();
}
