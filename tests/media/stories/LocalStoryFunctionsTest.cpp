/*
 * Drives the embedded backend's story functions by name, the way a client would, and checks both
 * their answers and what is left in the storage. Each test starts on a newly installed platform
 * with three accounts, signs one of them in, and then prepares data by writing documents directly
 * or by publishing. Results depend on who is signed in at the moment of a call, so switching
 * accounts is part of the steps. Times come from the platform's test clock, which lets expiry and
 * the daily limit be tested to the millisecond.
 */
#include "StoryFixtures.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace storyfixtures;

namespace {

constexpr qint64 dayMs = 24 * hourMs;

// A real encoded JPEG, since publishStory refuses other picture data. The buffer has to be open
// for writing before save(), and fill() is needed because a new QImage has undefined pixels.
QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

} // namespace

// The embedded backend's story functions: who sees which story, what may be published, who deletes.
class LocalStoryFunctionsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // These are the uids handed out by createRider, not usernames. signIn takes the username,
    // while documents and requests take the uid.
    QString anna;
    QString ben;
    QString carl;

    // Goes through Platform::current() instead of p, so the call takes the route of whichever
    // platform is installed. A refusal leaves awaitTask as a BackendError and ends the test unless
    // refusal() catches it.
    QVariant call(const QString &name, const QVariantMap &data = {})
    {
        return awaitTask(Platform::current().backend().functions->call(name, data));
    }

    // Turns the thrown error into its code so that tests can compare it. It returns 0 when the
    // call went through, and the answer itself is dropped.
    int refusal(const QString &name, const QVariantMap &data)
    {
        try {
            call(name, data);
        } catch (const BackendError &error) {
            return error.code();
        }
        return 0;
    }

    // Keeps the order of the answer, so comparing with a list of ids checks the sorting as well as
    // the selection. The list is the one the signed-in account sees.
    QStringList listedIds()
    {
        QStringList ids;
        for (const QVariant &entry : call(QStringLiteral("listStories")).toMap().value(QStringLiteral("stories")).toList())
            ids.append(entry.toMap().value(QStringLiteral("id")).toString());
        return ids;
    }

    // expectedUid names the account the device believes is signed in; the backend compares it with
    // the caller.
    QVariantMap publishRequest(const QByteArray &jpeg, const QString &uid)
    {
        return {{QStringLiteral("imageBase64"), QString::fromLatin1(jpeg.toBase64())},
                {QStringLiteral("expectedUid"), uid}};
    }

    // Writes the follow entry directly under the follower's user document, so the story tests need
    // no follow function. The target's uid is the document id.
    void follow(const QString &follower, const QString &target)
    {
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), follower)
                                      .collection(QStringLiteral("following"))
                                      .document(target),
                                  {{QStringLiteral("createdAtEpochMillis"), qint64(1)}}));
    }

private Q_SLOTS:
    // Runs before each test and each table row, so stories and the daily count never carry over.
    // The functions and accounts belong to the new platform and have to be set up again after
    // install().
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        anna = createRider(p, QStringLiteral("anna"));
        ben = createRider(p, QStringLiteral("ben"));
        carl = createRider(p, QStringLiteral("carl"));
    }

    // settle() has to come before uninstall(), while the platform that the work belongs to is
    // still in place.
    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void listsFollowedAndOwnLiveStoriesNewestFirst()
    {
        signIn(p, QStringLiteral("ben"));
        follow(ben, anna);
        const qint64 now = p.clock->nowMs();
        storeStory(p, QStringLiteral("anna-old"), anna, now - 2 * hourMs, now + hourMs);
        storeStory(p, QStringLiteral("anna-new"), anna, now - hourMs, now + 2 * hourMs);
        // This story expires exactly at now and must already be gone: a story is live only while
        // its expiry lies after the current time.
        storeStory(p, QStringLiteral("anna-expired"), anna, now - dayMs, now);
        storeStory(p, QStringLiteral("ben-own"), ben, now - 3 * hourMs, now + hourMs);
        // The newest story of all. If the list did not filter by follows, it would come first.
        storeStory(p, QStringLiteral("carl-unfollowed"), carl, now, now + hourMs);
        QCOMPARE(listedIds(), QStringList({QStringLiteral("anna-new"), QStringLiteral("anna-old"), QStringLiteral("ben-own")}));

        const QVariantMap first = call(QStringLiteral("listStories")).toMap().value(QStringLiteral("stories")).toList().first().toMap();
        QCOMPARE(first.value(QStringLiteral("authorUid")).toString(), anna);
        // Comparing with QVariant(false) instead of using toBool() also fails when the key is
        // missing from the answer.
        QCOMPARE(first.value(QStringLiteral("isReported")), QVariant(false));
        QCOMPARE(first.value(QStringLiteral("expiresAtEpochMillis")).toLongLong(), now + 2 * hourMs);
    }

    void blocksHidingAndReportsShapeTheList()
    {
        signIn(p, QStringLiteral("ben"));
        follow(ben, anna);
        follow(ben, carl);
        const qint64 now = p.clock->nowMs();
        storeStory(p, QStringLiteral("anna"), anna, now, now + hourMs);
        // Creation times one millisecond apart fix the order, so the reported story is known to be
        // at index 1 below.
        storeStory(p, QStringLiteral("carl"), carl, now - 1, now + hourMs);
        storeStory(p, QStringLiteral("hidden"), carl, now - 2, now + hourMs);
        // storeStory does not write the moderator's flag, so it is added to the stored document
        // afterwards.
        awaitTask(p.database->update(DocumentPath(QStringLiteral("stories"), QStringLiteral("hidden")),
                                     {{QStringLiteral("isHiddenByModerator"), true}}));
        call(QStringLiteral("submitContentReport"), {{QStringLiteral("targetType"), QStringLiteral("story")},
                                                     {QStringLiteral("targetId"), QStringLiteral("carl")},
                                                     {QStringLiteral("reason"), QStringLiteral("Spam")}});
        // Of three followed stories two remain. The hidden one is left out, while the reported one
        // stays and is only marked for the account that reported it.
        QVariantList stories = call(QStringLiteral("listStories")).toMap().value(QStringLiteral("stories")).toList();
        QCOMPARE(stories.size(), 2);
        QCOMPARE(stories.at(1).toMap().value(QStringLiteral("isReported")), QVariant(true));

        // Anna blocks Ben: her stories leave his list.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("blockedUsers"), anna + QLatin1Char('_') + ben),
                                  {{QStringLiteral("currentUserId"), anna}, {QStringLiteral("blockedUserId"), ben}}));
        // Ben still follows Anna, so this shows that the block outweighs the follow. The document
        // id puts the blocking account first and the blocked one second.
        QCOMPARE(listedIds(), QStringList({QStringLiteral("carl")}));
    }

    void publishingStoresThePictureUnderTheCallerForADay()
    {
        signIn(p, QStringLiteral("anna"));
        const QByteArray jpeg = jpegOf(QSize(64, 48));
        const QVariantMap answer = call(QStringLiteral("publishStory"), publishRequest(jpeg, anna)).toMap();
        const QString id = answer.value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());
        // The stored bytes must equal the sent ones, so the picture is not encoded again on the
        // way.
        QCOMPARE(p.storage->data(QStringLiteral("stories/%1/%2.jpg").arg(anna, id)), std::optional<QByteArray>(jpeg));

        const QVariantMap listed = call(QStringLiteral("listStories")).toMap().value(QStringLiteral("stories")).toList().first().toMap();
        // The exact comparison depends on the test clock standing still between publishing and
        // this line.
        QCOMPARE(listed.value(QStringLiteral("expiresAtEpochMillis")).toLongLong(), p.clock->nowMs() + dayMs);
        QCOMPARE(listed.value(QStringLiteral("authorUsername")).toString(), QStringLiteral("anna"));
        const QUrl address(listed.value(QStringLiteral("imageUrl")).toString());
        // Follows the listed address back to the file, which ties the address in the answer to the
        // picture just stored.
        QCOMPARE(p.storage->dataForAddress(address), std::optional<QByteArray>(jpeg));
    }

    void publishingRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("another account than the device's") << QStringLiteral("other uid") << int(BackendCode::PermissionDenied);
        QTest::newRow("nobody signed in") << QStringLiteral("signed out") << int(BackendCode::Unauthenticated);
        QTest::newRow("no picture") << QStringLiteral("missing") << int(BackendCode::InvalidArgument);
        QTest::newRow("broken Base64") << QStringLiteral("bad base64") << int(BackendCode::InvalidArgument);
        QTest::newRow("a PNG is no JPEG") << QStringLiteral("png") << int(BackendCode::InvalidArgument);
        QTest::newRow("one byte over 4 MiB") << QStringLiteral("too large") << int(BackendCode::InvalidArgument);
    }

    // Each row starts from a request that would be accepted and spoils one thing, so the expected
    // code can only come from that change.
    void publishingRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        signIn(p, QStringLiteral("anna"));
        QVariantMap request = publishRequest(jpegOf(QSize(8, 8)), anna);
        if (kind == QStringLiteral("other uid")) {
            request.insert(QStringLiteral("expectedUid"), ben);
        } else if (kind == QStringLiteral("signed out")) {
            // The request still names anna, but without a session the answer must be
            // Unauthenticated and not PermissionDenied.
            p.auth->signOut();
        } else if (kind == QStringLiteral("missing")) {
            request.remove(QStringLiteral("imageBase64"));
        } else if (kind == QStringLiteral("bad base64")) {
            // The asterisks and spaces are not in the Base64 alphabet. A lenient decoder would
            // skip them, so the refusal needs a strict one.
            request.insert(QStringLiteral("imageBase64"), QStringLiteral("/9j/*not base64*"));
        } else if (kind == QStringLiteral("png")) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            request.insert(QStringLiteral("imageBase64"), QString::fromLatin1(png.toBase64()));
        } else {
            QByteArray large = jpegOf(QSize(8, 8));
            // Pads the JPEG to 4194305 bytes. That size and the allowed 4194304 both become
            // 5592408 Base64 characters, so the length of the text cannot tell them apart; the
            // decoded size has to be measured.
            large.append(QByteArray(4 * 1024 * 1024 + 1 - large.size(), '\0'));
            request.insert(QStringLiteral("imageBase64"), QString::fromLatin1(large.toBase64()));
        }
        QCOMPARE(refusal(QStringLiteral("publishStory"), request), code);
        // The "signed out" row has no session left, and listing needs one. The account data must
        // match what createRider used for anna.
        awaitTask(p.auth->signInWithPassword(QStringLiteral("anna@example.com"), QStringLiteral("secret-123")));
        // A refusal must not leave a story behind in anna's list.
        QVERIFY(listedIds().isEmpty());
    }

    // The other side of the "one byte over" row: the limit itself is still allowed.
    void aPictureOfExactly4MiBIsAccepted()
    {
        signIn(p, QStringLiteral("anna"));
        QByteArray exact = jpegOf(QSize(8, 8));
        // Bytes after the end marker do not change the picture.
        exact.append(QByteArray(4 * 1024 * 1024 - exact.size(), '\0'));
        QVERIFY(call(QStringLiteral("publishStory"), publishRequest(exact, anna)).toMap().value(QStringLiteral("ok")).toBool());
    }

    void tenStoriesADay()
    {
        signIn(p, QStringLiteral("anna"));
        const QVariantMap request = publishRequest(jpegOf(QSize(8, 8)), anna);
        // The same picture is sent each time and counts as a new story each time.
        for (int i = 0; i < 10; ++i)
            call(QStringLiteral("publishStory"), request);
        QCOMPARE(refusal(QStringLiteral("publishStory"), request), int(BackendCode::ResourceExhausted));
        // Exactly 24 hours later the ten stories no longer count, so the limit looks back over a
        // moving day up to now.
        p.clock->advance(dayMs);
        QVERIFY(call(QStringLiteral("publishStory"), request).toMap().value(QStringLiteral("ok")).toBool());
    }

    void onlyTheAuthorDeletes()
    {
        signIn(p, QStringLiteral("anna"));
        const QString id = call(QStringLiteral("publishStory"), publishRequest(jpegOf(QSize(8, 8)), anna))
                               .toMap().value(QStringLiteral("id")).toString();
        const QString file = QStringLiteral("stories/%1/%2.jpg").arg(anna, id);

        signIn(p, QStringLiteral("ben"));
        // Ben gets PermissionDenied for a story that exists. An id that is not well formed gets
        // InvalidArgument instead, before it could become part of a path.
        QCOMPARE(refusal(QStringLiteral("deleteStory"), {{QStringLiteral("id"), id}}), int(BackendCode::PermissionDenied));
        QCOMPARE(refusal(QStringLiteral("deleteStory"), {{QStringLiteral("id"), QStringLiteral("../x")}}),
                 int(BackendCode::InvalidArgument));
        // Checked between the refused and the accepted delete, so that the missing file further
        // down is known to come from the author's own call.
        QVERIFY(p.storage->data(file));

        signIn(p, QStringLiteral("anna"));
        call(QStringLiteral("deleteStory"), {{QStringLiteral("id"), id}});
        QVERIFY(listedIds().isEmpty());
        QVERIFY(!p.storage->data(file));
        // Deleting twice is not silently accepted: the second call finds no story and says so.
        QCOMPARE(refusal(QStringLiteral("deleteStory"), {{QStringLiteral("id"), id}}), int(BackendCode::NotFound));
    }

    // A story a moderator deletes on a report takes its picture with it.
    void aModeratorsDeleteRemovesThePicture()
    {
        signIn(p, QStringLiteral("anna"));
        const QString id = call(QStringLiteral("publishStory"), publishRequest(jpegOf(QSize(8, 8)), anna))
                               .toMap().value(QStringLiteral("id")).toString();
        const QString file = QStringLiteral("stories/%1/%2.jpg").arg(anna, id);
        signIn(p, QStringLiteral("ben"));
        // Ben does not follow Anna here; reporting needs only the story's id. The returned report
        // id is what the moderator resolves later.
        const QString report = call(QStringLiteral("submitContentReport"),
                                    {{QStringLiteral("targetType"), QStringLiteral("story")},
                                     {QStringLiteral("targetId"), id},
                                     {QStringLiteral("reason"), QStringLiteral("Spam")}})
                                   .toMap().value(QStringLiteral("reportId")).toString();
        // createRider makes plain members, so the role is changed in carl's user document before
        // he signs in and resolves the report.
        awaitTask(p.database->update(DocumentPath(QStringLiteral("users"), carl),
                                     {{QStringLiteral("role"), QStringLiteral("MODERATOR")},
                                      {QStringLiteral("isModerator"), true}}));
        signIn(p, QStringLiteral("carl"));
        call(QStringLiteral("resolveContentReport"),
             {{QStringLiteral("reportId"), report}, {QStringLiteral("action"), QStringLiteral("delete")}});
        QVERIFY(listedIds().isEmpty());
        QVERIFY(!p.storage->data(file));
    }
};

QUILLMERE_TEST_MAIN(LocalStoryFunctionsTest)
#include "LocalStoryFunctionsTest.moc"
