#include "ComposerStart.h"

#include "drafts/ComposerDraft.h"
#include "drafts/ComposerFolders.h"
#include "drafts/TemporaryMovies.h"
#include "video/PendingEditRenderer.h"
#include "video/VideoPreparation.h"

#include "FeedViewSlots.h"
#include "Platform.h"
#include "state/ComposerServices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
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
    void clearPublishedDraft(const QString &uid, quint64 version) override { ComposerDraft::clearPublished(uid, version); }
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

QString temporaryFolderOf(const QString &applicationSupport, const QString &systemTemporary)
{
    const QByteArray key = QDir(applicationSupport).absolutePath().toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(systemTemporary).filePath(QStringLiteral("quillmere-") + name);
}

void startComposer(const QString &applicationSupport)
{
    ComposerFolders &folders = ComposerFolders::current();
    folders.applicationSupport = applicationSupport;
    // Each data folder works in a temporary folder of its own: the sweep below must never reach the
    // movies another app (another data folder, another test) is rendering right now. Only one app
    // opens a data folder at a time, so what is left in its folder is an earlier run's.
    const QString temporary = temporaryFolderOf(applicationSupport, QDir::tempPath());
    if (QDir().mkpath(temporary)) {
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        folders.temporary = temporary;
    }
    TemporaryMovies::sweep();
    // An edit rendered into its draft outlives a kill: the draft takes it up before it is read.
    ComposerDraft::settleLeftEdits();
}

void stopComposer()
{
    if (Platform::current().hasShared<PendingEditRenderer>())
        Platform::current().shared<PendingEditRenderer>().stopAll();
}
