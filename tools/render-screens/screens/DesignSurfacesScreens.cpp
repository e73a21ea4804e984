#include "../ScreenRegistry.h"

#include "imagecache/QMImageCache.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QUrl>

namespace {
namespace SCREENS_FILE {

const QUrl gallery(QStringLiteral("qrc:/qt/qml/Quillmere/Design/components/qml/DesignSurfacesGallery.qml"));
// Tall enough for every section.
const QSize pageSize(390, 1060);
const QString pictureAddress = QStringLiteral("https://pictures.invalid/gallery/avatar.png");

// A picture in the image cache under the address the avatars and banners load, already read into
// memory, so the page shows it from its first frame without any network.
void storeGalleryPicture()
{
    QImage picture(240, 160, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(0x2F, 0x6F, 0xB8));
    sky.setColorAt(1, QColor(0xF2, 0xB0, 0x6A));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(0x1B, 0x1E, 0x2A));
    painter.setPen(Qt::NoPen);
    painter.drawRect(0, 120, 240, 40);
    painter.setBrush(QColor(0xFF, 0xD2, 0x5A));
    painter.drawEllipse(QPointF(170, 60), 22, 22);
    painter.end();

    QMImageCache &cache = QMImageCache::shared();
    QDir().mkpath(cache.directory());
    picture.save(cache.directory() + QLatin1Char('/') + QMImageCache::key(QUrl(pictureAddress)), "PNG");
    awaitFixture(cache.image(QUrl(pictureAddress)));
}

// Every surface in its states, with a live rider document and one palette stored (none: the default).
QVariantMap prepareGallery(RenderContext &context, const QString &palette)
{
    TestPlatform &platform = context.platform;
    if (!palette.isEmpty())
        platform.settings->setValue(QStringLiteral("quillmere.palette"), palette);
    storeGalleryPicture();
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("users"), QStringLiteral("rider-1")),
                                        {{QStringLiteral("username"), QStringLiteral("new_name")},
                                         {QStringLiteral("displayName"), QStringLiteral("Jana Live")},
                                         {QStringLiteral("isVerified"), true}}));
    return {
        {QStringLiteral("liveUid"), QStringLiteral("rider-1")},
        {QStringLiteral("pictureUrl"), pictureAddress},
        // The cache refuses this scheme at once: the failure phase, without a network.
        {QStringLiteral("brokenUrl"), QStringLiteral("ftp://pictures.invalid/gallery/missing.png")},
        {QStringLiteral("greenUntil"), double(platform.clock->nowMs() + 60'000)},
    };
}

const ScreenRegistration surfaces({
    QStringLiteral("design-surfaces"),
    gallery,
    [](RenderContext &context) { return prepareGallery(context, {}); },
    pageSize,
});

const ScreenRegistration surfacesSummer({
    QStringLiteral("design-surfaces-summer"),
    gallery,
    [](RenderContext &context) { return prepareGallery(context, QStringLiteral("summer")); },
    pageSize,
});

const ScreenRegistration surfacesAutumn({
    QStringLiteral("design-surfaces-autumn"),
    gallery,
    [](RenderContext &context) { return prepareGallery(context, QStringLiteral("autumn")); },
    pageSize,
});

const ScreenRegistration surfacesWinter({
    QStringLiteral("design-surfaces-winter"),
    gallery,
    [](RenderContext &context) { return prepareGallery(context, QStringLiteral("winter")); },
    pageSize,
});

} // namespace SCREENS_FILE
} // namespace
