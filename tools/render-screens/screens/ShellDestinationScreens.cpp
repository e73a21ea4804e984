/*
 * Registers three renderings of the view that opens one linked item, given its kind, id and
 * author. Two of them first run signInWithOnePost(), which builds a signed-in session and a stored
 * post; the third leaves that out. The helper waits for each step before the callback returns its
 * properties, so the view is not handed a half-finished session.
 */
#include "../ScreenRegistry.h"

#include "session/AuthViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

const QUrl screen(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/destination/qml/ContentDestinationView.qml"));

// A verified rider signed in, with the session's record published, and one post in the feed.
void signInWithOnePost(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("lena@example.com"),
                                                                  QStringLiteral("secret-123")))
                            .uid;
    // The mark is set on the account by uid; reload() follows so that the user already signed in
    // picks it up.
    platform.auth->markEmailVerified(uid);
    awaitFixture(platform.auth->reload());
    // The record is stored under the uid that createAccount() returned, which ties it to the
    // signed-in account. The account therefore has to exist first.
    awaitFixture(platform.database->set(DocumentPath::parse(QStringLiteral("users/") + uid),
                                        {{QStringLiteral("username"), QStringLiteral("lena")},
                                         {QStringLiteral("usernameLower"), QStringLiteral("lena")},
                                         {QStringLiteral("email"), QStringLiteral("lena@example.com")}}));
    // The author is someone other than the signed-in rider, and the name is stored in the post
    // itself, as no user record is written for that author. The creation time is fixed at 1000 ms,
    // one second after the Unix epoch, so it does not depend on when the screens are rendered.
    awaitFixture(platform.database->set(
        DocumentPath::parse(QStringLiteral("posts/p1")),
        {{QStringLiteral("authorUid"), QStringLiteral("mara")},
         {QStringLiteral("authorUsername"), QStringLiteral("mara_rides")},
         {QStringLiteral("type"), QStringLiteral("text")},
         {QStringLiteral("text"), QStringLiteral("Erste Ausfahrt mit dem neuen Roller – 42 km ohne Ladepause!")},
         {QStringLiteral("createdAtEpochMillis"), qint64(1'000)}}));
    // The session model gives no task to await here, so its state is polled. Without this wait the
    // view could open while hasCurrentUser() is still false.
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    waitForFixture([&] { return session.hasCurrentUser(); });
}

// A linked post, loaded afresh.
const ScreenRegistration post({
    QStringLiteral("shell-destination-post"),
    screen,
    [](RenderContext &context) {
        signInWithOnePost(context);
        // Id and author match the document stored at posts/p1.
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("post")},
                           {QStringLiteral("itemId"), QStringLiteral("p1")},
                           {QStringLiteral("authorUid"), QStringLiteral("mara")}};
    },
});

// A short video deleted since it was linked.
const ScreenRegistration goneVideo({
    QStringLiteral("shell-destination-video-gone"),
    screen,
    [](RenderContext &context) {
        // The helper stores nothing but a user record and posts/p1, so no video with the id below
        // exists to be found.
        signInWithOnePost(context);
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("video")},
                           {QStringLiteral("itemId"), QStringLiteral("deleted")},
                           {QStringLiteral("authorUid"), QStringLiteral("mara")}};
    },
});

// Nobody signed in: the screen waits and reads nothing.
const ScreenRegistration waiting({
    QStringLiteral("shell-destination-signed-out"),
    screen,
    [](RenderContext &) {
        // The same link as in the post screen; the missing sign-in is the only difference between
        // the two.
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("post")},
                           {QStringLiteral("itemId"), QStringLiteral("p1")},
                           {QStringLiteral("authorUid"), QStringLiteral("mara")}};
    },
});

} // namespace SCREENS_FILE
} // namespace
