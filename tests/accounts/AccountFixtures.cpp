/*
 * Helpers that put a TestPlatform's local backend into a known state: accounts, profiles and
 * delayed function answers. The account and profile helpers block on awaitTask(), so a test can
 * use their results at once.
 */
#include "AccountFixtures.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalGoogleSignIn.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

namespace fixtures {

QString createPasswordAccount(TestPlatform &platform, const QString &email, bool verified)
{
    const AuthAccount account = awaitTask(platform.auth->createAccount(email, password));
    if (verified) {
        // This changes the account on the backend side; the reload then brings the change to the
        // signed-in user.
        platform.auth->markEmailVerified(account.uid);
        awaitTask(platform.auth->reload());
    }
    return account.uid;
}

QString signInWithGoogle(TestPlatform &platform)
{
    const GoogleUser user = awaitTask(platform.googleSignIn->signIn(QStringLiteral("local-client-id")));
    return awaitTask(platform.auth->signInWithCredential(AuthCredential::google(user.idToken, user.accessToken))).uid;
}

// The fields are taken by value, so the default name does not reach the caller's map. A uid of
// "abcdef" gives "rider_abcd".
void storeProfile(TestPlatform &platform, const QString &uid, QVariantMap fields)
{
    if (!fields.contains(QStringLiteral("username")))
        fields.insert(QStringLiteral("username"), QStringLiteral("rider_") + uid.left(4));
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid), fields));
}

QVariantMap storedProfile(TestPlatform &platform, const QString &uid)
{
    return awaitTask(platform.database->getDocument(DocumentPath(QStringLiteral("users"), uid))).data;
}

namespace {

QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 delayMs, QVariant answer)
{
    co_await clock->sleep(delayMs);
    co_return answer;
}

} // namespace

void answerLater(TestPlatform &platform, const QString &name, qint64 delayMs, QVariant answer)
{
    Clock *clock = platform.clock;
    // The handler is a plain lambda that passes its captures by value to a coroutine, so a waiting
    // answer does not depend on the lambda still existing. The delay counts from each call, and
    // the clock must outlive them.
    platform.functions->setHandler(name, LocalFunctions::Handler([clock, delayMs, answer](QVariantMap, CallContext) {
                                       return answerAfter(clock, delayMs, answer);
                                   }));
}

} // namespace fixtures
