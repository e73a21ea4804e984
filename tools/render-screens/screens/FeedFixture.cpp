/*
 * Seeds the test platform for the feed screens: it writes documents, draws and stores a picture,
 * and creates the account that is signed in. The asynchronous calls go through awaitFixture, so
 * one step has finished before the next builds on it. A fixture that needs a uid calls signIn
 * first, which ends by waiting for the platform's shared session.
 */
#include "FeedFixture.h"

#include "../ScreenRegistry.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "imagecache/QMImageCache.h"
#include "localserver/LocalModerationFunctions.h"
#include "session/AuthViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>

namespace feedfixture {

void store(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

QImage roadPicture(QSize size, QColor top, QColor horizon, int roadHeight)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Start and end share the same x, so the colours change from top to bottom only.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, horizon);
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(0, size.height() - roadHeight, size.width(), roadHeight), QColor(0x34, 0x34, 0x3E));
    // The painter is still in scope at the return, so painting is ended by hand before the image
    // is handed out.
    painter.end();
    return image;
}

QUrl storeJpeg(TestPlatform &platform, const QString &path, const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    awaitFixture(platform.storage->putData(path, jpeg, QStringLiteral("image/jpeg")));
    const QUrl address = awaitFixture(platform.storage->downloadUrl(path));
    awaitFixture(QMImageCache::shared().image(address, {}));
    return address;
}

QString signIn(TestPlatform &platform)
{
    registerLocalFeedFunctions(*platform.functions, *platform.database, *platform.clock);
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock);
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("lena@example.com"),
                                                                  QStringLiteral("secret-123")))
                            .uid;
    // The reload comes after the mark, so that the signed-in user is read again with the address
    // verified.
    platform.auth->markEmailVerified(uid);
    awaitFixture(platform.auth->reload());
    store(platform, QStringLiteral("users/") + uid,
          {{QStringLiteral("username"), QStringLiteral("lena")},
           {QStringLiteral("usernameLower"), QStringLiteral("lena")},
           {QStringLiteral("email"), QStringLiteral("lena@example.com")}});
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    // The session learns of the user in its own time; returning earlier could give a screen a
    // session without one.
    waitForFixture([&] { return session.hasCurrentUser(); });
    return uid;
}

} // namespace feedfixture
