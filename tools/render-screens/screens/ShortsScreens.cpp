/*
 * Renders the feed's pager opened at one of three shorts, and the own-video detail in five upload
 * states. For the pager, preparePager signs in, writes the shorts to the store, scripts the fake
 * player and opens a link that picks the short. The detail takes no document from the store:
 * ownVideo hands it the video as a property map. Both rely on the same made-up video addresses,
 * which the fake player knows by their exact value.
 */
#include "../ScreenRegistry.h"
#include "FeedFixture.h"

#include "links/ContentLinkRouter.h"

#include "testing/FakeVideoPlayback.h"
#include "testing/TestPlatform.h"

#include <QImage>

namespace {
namespace SCREENS_FILE {

const QUrl feedView(QStringLiteral("qrc:/qt/qml/Quillmere/FeedScreens/qml/FeedView.qml"));
const QUrl ownVideoView(QStringLiteral("qrc:/qt/qml/Quillmere/Media/shorts/qml/OwnVideoDetailView.qml"));
// These serve as keys as well as addresses: the videoUrl written to a short must equal the address
// given to the fake player, or the scripted answer belongs to no short.
const QUrl readyVideo(QStringLiteral("https://video.example/ready/play.mp4"));
const QUrl processingVideo(QStringLiteral("https://video.example/processing/play.mp4"));
const QUrl failedVideo(QStringLiteral("https://video.example/failed/play.mp4"));

using feedfixture::signIn;
using feedfixture::store;

// A still of a road at dusk in the local file store, for a short's backdrop.
QString storeStill(TestPlatform &platform)
{
    // 360 by 640 is an upright 9:16 picture.
    const QImage image = feedfixture::roadPicture(QSize(360, 640), QColor(0x2B, 0x4C, 0x7E), QColor(0xF2, 0x8C, 0x38), 170);
    return feedfixture::storeJpeg(platform, QStringLiteral("shorts/still.jpg"), image).toString();
}

// Counts are the same for each short, so the pictures differ by the arguments alone. They are
// wrapped in qint64 because a bare literal would make the variant hold an int.
QVariantMap shortData(const QString &author, const QString &username, qint64 createdAt, const QString &caption,
                      const QString &status, const QUrl &video, const QString &still)
{
    return {{QStringLiteral("authorUid"), author},
            {QStringLiteral("authorUsername"), username},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("processingStatus"), status},
            {QStringLiteral("videoUrl"), video.toString()},
            {QStringLiteral("thumbnailUrl"), still},
            {QStringLiteral("createdAtEpochMillis"), createdAt},
            {QStringLiteral("likeCount"), qint64(12345)},
            {QStringLiteral("commentCount"), qint64(0)},
            {QStringLiteral("viewCount"), qint64(87)}};
}

// Three shorts (one playing, one the host still processes, one that cannot be played), with the
// link to `focus` opened so that the pager shows that one.
QVariantMap preparePager(RenderContext &context, const QString &focus)
{
    TestPlatform &platform = context.platform;
    // The returned uid is not needed here, as the shorts belong to other riders.
    signIn(platform);
    const QString still = storeStill(platform);
    // The creation times 3000, 2000 and 1000 leave no ties, with this short the newest.
    store(platform, QStringLiteral("shorts/ready"),
          shortData(QStringLiteral("mara"), QStringLiteral("mara_rides"), 3'000,
                    QStringLiteral("Sonnenuntergang am Stausee – 42 km mit einer Akkuladung #eroller"),
                    QStringLiteral("ready"), readyVideo, still));
    store(platform, QStringLiteral("shorts/processing"),
          shortData(QStringLiteral("jo"), QStringLiteral("jo_schrauber"), 2'000, QStringLiteral("Vergaser eingestellt"),
                    QStringLiteral("processing"), processingVideo, still));
    // Covers the bare case too: no caption and no still for the backdrop.
    store(platform, QStringLiteral("shorts/failed"),
          shortData(QStringLiteral("ben"), QStringLiteral("ben_e_bike"), 1'000, QString(), QStringLiteral("failed"),
                    failedVideo, QString()));
    // Scripted before the view is given its properties. The processing short gets no answer for
    // its address.
    platform.videoPlayers->answer(readyVideo, FakeVideoAnswer::FirstFrame);
    platform.videoPlayers->answer(failedVideo, FakeVideoAnswer::Failure);
    // The focus is the last part of a document path, so "failed" means shorts/failed. A new focus
    // needs a short stored above under that id.
    ContentLinkRouter::shared().open(QStringLiteral("video"), focus);
    // The view gets no properties; what it shows comes from the platform and the shared router.
    return {};
}

const ScreenRegistration pagerReady({
    QStringLiteral("shorts-pager-ready"),
    feedView,
    [](RenderContext &context) { return preparePager(context, QStringLiteral("ready")); },
});

const ScreenRegistration pagerProcessing({
    QStringLiteral("shorts-pager-processing"),
    feedView,
    [](RenderContext &context) { return preparePager(context, QStringLiteral("processing")); },
});

const ScreenRegistration pagerFailed({
    QStringLiteral("shorts-pager-failed"),
    feedView,
    [](RenderContext &context) { return preparePager(context, QStringLiteral("failed")); },
});

// The own-video detail of a short in each upload state.
ScreenEntry ownVideo(const QString &status)
{
    // The status is used twice: "ready" gives the screen own-video-ready and the processingStatus
    // "ready". The lambda copies it because it runs after this function has returned.
    return {QStringLiteral("own-video-") + status, ownVideoView, [status](RenderContext &context) {
                TestPlatform &platform = context.platform;
                const QString uid = signIn(platform);
                // Set for each status alike, so the status remains the only difference between the
                // five pictures.
                platform.videoPlayers->answer(readyVideo, FakeVideoAnswer::FirstFrame);
                // The author is the uid just signed in, which makes this the rider's own short.
                // That uid exists only once the lambda runs, so the map cannot be built outside
                // it.
                const QVariantMap video{{QStringLiteral("id"), QStringLiteral("own1")},
                                        {QStringLiteral("authorUid"), uid},
                                        {QStringLiteral("caption"), QStringLiteral("Erste Runde mit der neuen Schwalbe")},
                                        {QStringLiteral("videoUrl"), readyVideo.toString()},
                                        {QStringLiteral("processingStatus"), status}};
                return QVariantMap{{QStringLiteral("video"), video}};
            }};
}

const ScreenRegistration ownPreparing(ownVideo(QStringLiteral("preparing")));
const ScreenRegistration ownUploading(ownVideo(QStringLiteral("uploading")));
const ScreenRegistration ownProcessing(ownVideo(QStringLiteral("processing")));
const ScreenRegistration ownReady(ownVideo(QStringLiteral("ready")));
const ScreenRegistration ownFailed(ownVideo(QStringLiteral("failed")));

} // namespace SCREENS_FILE
} // namespace
