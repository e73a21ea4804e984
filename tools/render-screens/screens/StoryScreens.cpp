/*
 * Renders the story strip and the story viewer on a platform whose story and moderation functions
 * are answered locally. The strip reads what its setup wrote to the database, the follows and the
 * stories, and is told only the rider's uid. The viewer's story is built by hand in openViewer and
 * kept with its model in a shared RenderedStory, because the view receives just a pointer. In both
 * cases signIn runs first, as it registers the functions and yields the uid. Ages and progress are
 * measured on the platform's test clock.
 */
#include "../ScreenRegistry.h"

#include "stories/StoryFollowGraph.h"
#include "stories/StoryStore.h"
#include "stories/StoryViewerModel.h"
#include "imagecache/QMImageCache.h"
#include "localserver/LocalModerationFunctions.h"
#include "localserver/LocalStoryFunctions.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

namespace {
namespace SCREENS_FILE {

const QUrl railView(QStringLiteral("qrc:/qt/qml/Quillmere/Media/stories/qml/StoryRail.qml"));
const QUrl viewerView(QStringLiteral("qrc:/qt/qml/Quillmere/Media/stories/qml/StoryViewer.qml"));
constexpr qint64 hourMs = 3'600'000;

// The store and viewer a rendered viewer shows; they go with the platform, after the screen.
struct RenderedStory
{
    // Must stay declared before the viewer, which holds a pointer to it: members are destroyed in
    // reverse order, so the viewer goes first.
    StoryStore store;
    std::unique_ptr<StoryViewerModel> viewer;
};

// A picture in the local file store (a sky over a road in the given colours), read once into the
// image cache so that it shows from the first frame; returns its address.
QString storePicture(TestPlatform &platform, const QString &path, QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Both ends have x = 0, so the colour changes from top to bottom only.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(image.rect(), sky);
    // The road fills the lowest quarter: at a height of 900 it starts at 675 and is 225 high.
    // Heights divisible by 4 leave no uncovered row under it.
    painter.fillRect(QRect(0, size.height() * 3 / 4, size.width(), size.height() / 4), QColor(0x3A, 0x3A, 0x44));
    // Painting has to end before the image is saved, while the painter still exists.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    // Each step waits for the one before: the address is asked for once the file is stored, and
    // the cache is filled from that address. The cached picture itself is dropped here.
    awaitFixture(platform.storage->putData(path, jpeg, QStringLiteral("image/jpeg")));
    const QUrl address = awaitFixture(platform.storage->downloadUrl(path));
    awaitFixture(QMImageCache::shared().image(address, {}));
    return address.toString();
}

// The local functions get this platform's own database and clock, so they work on the same
// documents and the same time as the fixtures.
QString signIn(TestPlatform &platform)
{
    registerLocalStoryFunctions(*platform.functions, *platform.database, *platform.storage, *platform.clock);
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock);
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("lena@example.com"),
                                                                  QStringLiteral("secret-123")))
                            .uid;
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("users"), uid),
                                        {{QStringLiteral("username"), QStringLiteral("lena")}}));
    return uid;
}

// A story lasts 24 hours from its creation. With an age of 1000 ms it expires 86399000 ms from
// now; with an age of 25 hours it expired one hour ago.
void storeStory(TestPlatform &platform, const QString &id, const QString &author, const QString &name,
                qint64 age, QVariantMap extra)
{
    const qint64 now = platform.clock->nowMs();
    QVariantMap data{{QStringLiteral("authorUid"), author},
                     {QStringLiteral("authorUsername"), name},
                     {QStringLiteral("createdAtEpochMillis"), now - age},
                     {QStringLiteral("expiresAtEpochMillis"), now - age + 24 * hourMs}};
    // Inserted last, so a key in extra replaces the default of the same name.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        data.insert(it.key(), it.value());
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("stories"), id), data));
}

// The followed rider's uid is the document id, as in users/<uid>/following/mara, so following the
// same rider again addresses the same document.
void follow(TestPlatform &platform, const QString &uid, const QString &target)
{
    awaitFixture(platform.database->set(
        DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("following")).document(target),
        {{QStringLiteral("createdAtEpochMillis"), qint64(1)}}));
}

// Lena's strip: her own story among those of three riders she follows (one with an avatar, one
// without, one with an empty avatar address), and an expired story that does not show.
const ScreenRegistration rail({
    QStringLiteral("stories-rail"),
    railView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        const QString me = signIn(platform);
        const QString road = storePicture(platform, QStringLiteral("stories/a/1.jpg"), QSize(600, 900),
                                          QColor(0x56, 0xAE, 0xF2), QColor(0xFF, 0xC2, 0x47));
        const QString dusk = storePicture(platform, QStringLiteral("stories/b/1.jpg"), QSize(600, 900),
                                          QColor(0x6F, 0x60, 0xF7), QColor(0xFF, 0x8A, 0x3D));
        const QString avatar = storePicture(platform, QStringLiteral("users/mara/avatar.jpg"), QSize(120, 120),
                                            QColor(0xD9, 0x62, 0x2B), QColor(0xE8, 0xA3, 0x3D));
        // The rider's own uid is not among the follows; her story s2 is hers by its authorUid.
        for (const QString &rider : {QStringLiteral("mara"), QStringLiteral("jo"), QStringLiteral("ben")})
            follow(platform, me, rider);
        storeStory(platform, QStringLiteral("s1"), QStringLiteral("mara"), QStringLiteral("mara_rides"), 1'000,
                   {{QStringLiteral("imageUrl"), road}, {QStringLiteral("authorAvatarUrl"), avatar}});
        storeStory(platform, QStringLiteral("s2"), me, QStringLiteral("lena"), 2'000, {{QStringLiteral("imageUrl"), dusk}});
        // The long name shows how the strip fits a label wider than its picture. This story has no
        // avatar key at all.
        storeStory(platform, QStringLiteral("s3"), QStringLiteral("jo"), QStringLiteral("jo_schrauber_aus_dem_harz"),
                   3'000, {{QStringLiteral("imageUrl"), road}});
        // Here the avatar key is present but empty, a different case from the missing key above.
        storeStory(platform, QStringLiteral("s4"), QStringLiteral("ben"), QStringLiteral("ben"), 4'000,
                   {{QStringLiteral("imageUrl"), dusk}, {QStringLiteral("authorAvatarUrl"), QString()}});
        // The same author also has s4, which is still running, so he keeps his place in the strip
        // through that one.
        storeStory(platform, QStringLiteral("s5"), QStringLiteral("ben"), QStringLiteral("ben"), 25 * hourMs,
                   {{QStringLiteral("imageUrl"), road}});
        return QVariantMap{{QStringLiteral("uid"), me}};
    },
    QSize(390, 100),
});

// A viewer that has run for 2.25 s of its 5 s.
QVariantMap openViewer(TestPlatform &platform, bool reported)
{
    const QString me = signIn(platform);
    const QString picture = storePicture(platform, QStringLiteral("stories/mara/1.jpg"), QSize(900, 1400),
                                         QColor(0x56, 0xAE, 0xF2), QColor(0xFF, 0xC2, 0x47));
    const QString avatar = storePicture(platform, QStringLiteral("users/mara/avatar.jpg"), QSize(120, 120),
                                        QColor(0xD9, 0x62, 0x2B), QColor(0xE8, 0xA3, 0x3D));
    // Filled by position, so the values must follow the field order of RideStory. The expiry is an
    // hour ahead, far beyond the 2.25 s the clock moves below.
    const RideStory story{QStringLiteral("s1"),
                          QStringLiteral("mara"),
                          QStringLiteral("mara_rides"),
                          picture,
                          avatar,
                          reported,
                          double(platform.clock->nowMs() + hourMs)};
    // Shared through the platform rather than local, because the store and the viewer must outlive
    // this function while the screen is drawn.
    RenderedStory &rendered = Platform::current().shared<RenderedStory>();
    rendered.store.setStories({story});
    rendered.store.setSelected(story);
    // Created after the store has its story and selection. The pointer to the store stays valid
    // because both sit in the same shared object.
    rendered.viewer = std::make_unique<StoryViewerModel>(story, me, &rendered.store, StoryFollowGraph::social());
    rendered.viewer->start();
    // Lets events queued by the start run before time moves. The clock is advanced only after the
    // start, so the whole 2250 ms count: 2250 of 5000 is 45 percent.
    QCoreApplication::processEvents();
    platform.clock->advance(2'250);
    // Passes a plain pointer; the unique_ptr in RenderedStory keeps ownership.
    return {{QStringLiteral("viewer"), QVariant::fromValue<QObject *>(rendered.viewer.get())}};
}

const ScreenRegistration viewer({
    QStringLiteral("story-viewer"),
    viewerView,
    [](RenderContext &context) { return openViewer(context.platform, false); },
});

// A story the rider has reported: hidden behind its button until revealed.
const ScreenRegistration reportedViewer({
    QStringLiteral("story-viewer-reported"),
    viewerView,
    [](RenderContext &context) { return openViewer(context.platform, true); },
});

} // namespace SCREENS_FILE
} // namespace
