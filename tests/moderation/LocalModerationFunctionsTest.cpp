// The embedded backend's moderation functions: reports filed by riders reach the queue and the
// rider's own report memory; only moderators work the queue and only the administrator bans.
#include "localserver/LocalModerationFunctions.h"
#include "reports/ReportVisibility.h"
#include "TestRunner.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

class LocalModerationFunctionsTest : public QObject
{
    Q_OBJECT

private:
    // Assigned anew in init(). The helpers below reach auth, database and functions through it, so
    // they work within one test's data.
    TestPlatform p;

    // Creates the account and stores its record under the same uid, which is where the role is
    // kept. The new account is signed in afterwards, so the last signUp() of a test decides who
    // makes the next call.
    QString signUp(const QString &email, const QString &username, const QString &role)
    {
        const QString uid = awaitTask(p.auth->createAccount(email, QStringLiteral("secret123"))).uid;
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid),
                                  {{QStringLiteral("username"), username}, {QStringLiteral("role"), role}}));
        return uid;
    }

    // Switches to an account made earlier by signUp(), with the password that helper gives to each
    // account.
    void signIn(const QString &email) { awaitTask(p.auth->signInWithPassword(email, QStringLiteral("secret123"))); }

    // Runs the function as whoever is signed in and waits for the answer. A refusal arrives as a
    // thrown BackendError, so tests that expect one go through refusal().
    QVariant call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(p.functions->call(name, request));
    }

    // Turns the thrown error into its code so that it can be compared. An accepted call gives Ok,
    // which makes the comparison with an expected refusal fail. Exceptions of other types pass
    // through.
    BackendCode refusal(const QString &name, const QVariantMap &request)
    {
        try {
            call(name, request);
        } catch (const BackendError &error) {
            return static_cast<BackendCode>(error.code());
        }
        return BackendCode::Ok;
    }

    // Reads the record from the database and not through a moderation function, so the checks see
    // what was really stored.
    QVariantMap stored(const QString &path) { return awaitTask(p.database->getDocument(DocumentPath::parse(path))).data; }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // Must follow install(), since the functions work on the new platform's database and
        // clock. Neither storage nor a video callback is passed; the test that needs them
        // registers again.
        registerLocalModerationFunctions(*p.functions, *p.database, *p.clock);
    }

    void cleanup() { Platform::uninstall(); }

    // The rider signs up after the moderator and is therefore the one who reports. The test then
    // follows the report to the rider's own memory, to the queue and to the stored record.
    void reportReachesTheQueueAndTheRidersMemory()
    {
        signUp(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        const QString rider = signUp(QStringLiteral("rider@example.com"), QStringLiteral("rider"), QStringLiteral("MEMBER"));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("groups/g1/messages/m1")),
                                  {{QStringLiteral("senderUid"), QStringLiteral("x")}, {QStringLiteral("text"), QStringLiteral("Hallo zusammen")}}));
        // A message lies inside its group, so the report names both: parentCollection "groups",
        // parentId "g1" and targetId "m1" stand for groups/g1/messages/m1, the key expected in the
        // memory below.
        const QVariantMap answer = call(QStringLiteral("submitContentReport"),
                                        {{QStringLiteral("targetType"), QStringLiteral("message")},
                                         {QStringLiteral("targetId"), QStringLiteral("m1")},
                                         {QStringLiteral("parentId"), QStringLiteral("g1")},
                                         {QStringLiteral("parentCollection"), QStringLiteral("groups")},
                                         {QStringLiteral("reason"), QStringLiteral("Unangemessene Nachricht")}})
                                       .toMap();
        const QString reportId = answer.value(QStringLiteral("reportId")).toString();
        QVERIFY(!reportId.isEmpty());

        // Refreshed while the rider is still signed in; after the switch to the moderator, the
        // memory asked would no longer be the rider's.
        awaitTask(ReportVisibility::shared().refresh());
        QVERIFY(ReportVisibility::shared().contains(QStringLiteral("groups/g1/messages/m1")));

        // A member cannot read the queue; a moderator can.
        QCOMPARE(refusal(QStringLiteral("getOpenContentReports"), {}), BackendCode::PermissionDenied);
        signIn(QStringLiteral("mod@example.com"));
        const QVariantList reports = call(QStringLiteral("getOpenContentReports")).toMap().value(QStringLiteral("reports")).toList();
        QCOMPARE(reports.size(), 1);
        const QVariantMap entry = reports.first().toMap();
        QCOMPARE(entry.value(QStringLiteral("id")).toString(), reportId);
        QCOMPARE(entry.value(QStringLiteral("targetType")).toString(), QStringLiteral("message"));
        // The request held neither this name nor the excerpt. The backend fills them in from the
        // reporter's record and from the text of the message.
        QCOMPARE(entry.value(QStringLiteral("reporterUsername")).toString(), QStringLiteral("rider"));
        QCOMPARE(entry.value(QStringLiteral("excerpt")).toString(), QStringLiteral("Hallo zusammen"));
        // The stored report carries the uid that signUp() returned, so the reporter is taken from
        // the signed-in account and not from the request.
        QCOMPARE(stored(QStringLiteral("contentReports/") + reportId).value(QStringLiteral("reporterUid")).toString(), rider);
    }

    // The report is written by hand, so no reporter account is needed. Parent shorts/s1 and target
    // c1 lead to shorts/s1/comments/c1; the answer must carry the comment as target and the short
    // around it as parent.
    void detailShowsTheCommentWithItsPost()
    {
        signUp(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("shorts/s1")), {{QStringLiteral("caption"), QStringLiteral("Ride")}}));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("shorts/s1/comments/c1")), {{QStringLiteral("text"), QStringLiteral("rude")}}));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("contentReports/r1")),
                                  {{QStringLiteral("targetType"), QStringLiteral("comment")}, {QStringLiteral("targetId"), QStringLiteral("c1")},
                                   {QStringLiteral("parentId"), QStringLiteral("s1")}, {QStringLiteral("parentCollection"), QStringLiteral("shorts")},
                                   {QStringLiteral("status"), QStringLiteral("OPEN")}}));
        const QVariantMap answer = call(QStringLiteral("getReportedContent"), {{QStringLiteral("reportId"), QStringLiteral("r1")}}).toMap();
        QCOMPARE(answer.value(QStringLiteral("type")).toString(), QStringLiteral("comment"));
        QCOMPARE(answer.value(QStringLiteral("target")).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("rude"));
        QCOMPARE(answer.value(QStringLiteral("parent")).toMap().value(QStringLiteral("caption")).toString(), QStringLiteral("Ride"));
        QCOMPARE(answer.value(QStringLiteral("missing")).toBool(), false);
    }

    // The moderator signs up last and so makes the first calls. Two reports point to the same post
    // because each resolution closes one: r1 is hidden by the moderator, r2 leads to the
    // administrator's ban.
    void resolutionsAndRoles()
    {
        signUp(QStringLiteral("admin@example.com"), QStringLiteral("boss"), QStringLiteral("ADMIN"));
        signUp(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        // The author has a record but no account; the ban and the appointment need just the record
        // to write to.
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("users/author")), {{QStringLiteral("username"), QStringLiteral("author")}}));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("posts/p1")), {{QStringLiteral("authorUid"), QStringLiteral("author")}}));
        for (const QString &id : {QStringLiteral("r1"), QStringLiteral("r2")})
            awaitTask(p.database->set(DocumentPath(QStringLiteral("contentReports"), id),
                                      {{QStringLiteral("targetType"), QStringLiteral("post")}, {QStringLiteral("targetId"), QStringLiteral("p1")},
                                       {QStringLiteral("status"), QStringLiteral("OPEN")}}));

        // A moderator may hide but not ban, nor appoint moderators.
        QCOMPARE(refusal(QStringLiteral("resolveContentReport"), {{QStringLiteral("reportId"), QStringLiteral("r1")}, {QStringLiteral("action"), QStringLiteral("ban")}}),
                 BackendCode::PermissionDenied);
        // The refused calls run before any accepted one, and r1 is resolved successfully right
        // after, so the refusal has not closed it.
        QCOMPARE(refusal(QStringLiteral("setModerator"), {{QStringLiteral("uid"), QStringLiteral("author")}, {QStringLiteral("enabled"), true}}),
                 BackendCode::PermissionDenied);
        call(QStringLiteral("resolveContentReport"), {{QStringLiteral("reportId"), QStringLiteral("r1")}, {QStringLiteral("action"), QStringLiteral("hide")}});
        // Hiding sets a flag on the post and closes the report; the post itself stays stored.
        QCOMPARE(stored(QStringLiteral("posts/p1")).value(QStringLiteral("isHiddenByModerator")), QVariant(true));
        QCOMPARE(stored(QStringLiteral("contentReports/r1")).value(QStringLiteral("status")).toString(), QStringLiteral("RESOLVED"));

        signIn(QStringLiteral("admin@example.com"));
        // The report names a post, but the ban must reach its author: posts/p1 holds authorUid
        // "author", which leads to users/author.
        call(QStringLiteral("resolveContentReport"), {{QStringLiteral("reportId"), QStringLiteral("r2")}, {QStringLiteral("action"), QStringLiteral("ban")}});
        QCOMPARE(stored(QStringLiteral("users/author")).value(QStringLiteral("isBanned")), QVariant(true));
        call(QStringLiteral("setModerator"), {{QStringLiteral("uid"), QStringLiteral("author")}, {QStringLiteral("enabled"), true}});
        QCOMPARE(stored(QStringLiteral("users/author")).value(QStringLiteral("isModerator")), QVariant(true));
        // An unknown report id is refused even for the administrator, and even for "dismiss",
        // which would not touch any item.
        QCOMPARE(refusal(QStringLiteral("resolveContentReport"), {{QStringLiteral("reportId"), QStringLiteral("gone")}, {QStringLiteral("action"), QStringLiteral("dismiss")}}),
                 BackendCode::NotFound);
        // Both reports are resolved by now, so the queue answers empty although their records may
        // remain.
        QCOMPARE(call(QStringLiteral("getOpenContentReports")).toMap().value(QStringLiteral("reports")).toList().size(), 0);
    }

    // A moderator's removal takes the item's files as its author's own removal would: nothing of it
    // stays reachable at its addresses, nor can be shown again as someone else's. Hiding keeps them,
    // and files of other items stay.
    void aDeletedItemGoesWithItsFiles_data()
    {
        // `files` lists what is uploaded for the item before the call, and `removed` says whether
        // the item and those files must be gone afterwards.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("removed");
        const QStringList picture{QStringLiteral("posts/p1/image.jpg")};
        const QStringList profile{QStringLiteral("users/author/avatar.jpg"), QStringLiteral("users/author/banner.jpg")};
        QTest::newRow("post deleted") << "post" << "posts/p1" << "delete" << picture << true;
        QTest::newRow("post hidden") << "post" << "posts/p1" << "hide" << picture << false;
        // A post without a picture: its deletion must succeed although there is no file to remove.
        QTest::newRow("text post deleted") << "post" << "posts/p1" << "delete" << QStringList() << true;
        // A short has no stored files in these rows. Its video is removed through the callback, so
        // the list is empty and the test checks the callback instead.
        QTest::newRow("short deleted") << "short" << "shorts/s1" << "delete" << QStringList() << true;
        QTest::newRow("short hidden") << "short" << "shorts/s1" << "hide" << QStringList() << false;
        QTest::newRow("short dismissed") << "short" << "shorts/s1" << "dismiss" << QStringList() << false;
        QTest::newRow("profile deleted") << "profile" << "users/author" << "delete" << profile << true;
        // The same path is written to the record's imagePath field in the test below.
        QTest::newRow("story deleted") << "story" << "stories/st1" << "delete" << QStringList{"stories/author/st1.jpg"} << true;
    }

    void aDeletedItemGoesWithItsFiles()
    {
        QFETCH(QString, type);
        QFETCH(QString, item);
        QFETCH(QString, action);
        QFETCH(QStringList, files);
        QFETCH(bool, removed);
        QStringList removedVideos;
        // Registers the functions again, now with storage and a video callback, in place of the
        // set from init(). The callback refers to the local `removedVideos`, so it must not run
        // after this function; the one resolution is awaited before the end.
        registerLocalModerationFunctions(*p.functions, *p.database, *p.clock, p.storage,
                                         [&removedVideos](const QString &shortId) { removedVideos.append(shortId); });
        signUp(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        const DocumentPath target = DocumentPath::parse(item);
        // The same two fields are written whatever the type, which keeps the rows uniform. The
        // profile row thus has a record at users/author itself.
        awaitTask(p.database->set(target, {{QStringLiteral("authorUid"), QStringLiteral("author")},
                                           {QStringLiteral("imagePath"), QStringLiteral("stories/author/st1.jpg")}}));
        // A picture of another post by the same author. It is uploaded in each row and must
        // survive, which would catch a removal that reaches beyond the item.
        const QString otherPicture = QStringLiteral("posts/p2/image.jpg");
        // The files are uploaded in the author's name although the moderator is signed in, so the
        // removal has to work on files that belong to someone else.
        for (const QString &file : files + QStringList{otherPicture})
            awaitTask(p.storage->putDataFrom(QStringLiteral("author"), file, "jpeg", QStringLiteral("image/jpeg")));
        awaitTask(p.database->set(DocumentPath::parse(QStringLiteral("contentReports/r1")),
                                  {{QStringLiteral("targetType"), type},
                                   {QStringLiteral("targetId"), target.id()},
                                   {QStringLiteral("status"), QStringLiteral("OPEN")}}));

        call(QStringLiteral("resolveContentReport"), {{QStringLiteral("reportId"), QStringLiteral("r1")}, {QStringLiteral("action"), action}});

        // Record and files share one expectation. For "post hidden", `removed` is false, so both
        // must still exist; for "post deleted" both must be gone.
        QCOMPARE(awaitTask(p.database->getDocument(target)).exists, !removed);
        for (const QString &file : files)
            QCOMPARE(p.storage->metadata(file).has_value(), !removed);
        // The callback must name the short once, and just when it was deleted: "short deleted"
        // expects s1, while the hidden and dismissed shorts and the other types expect an empty
        // list.
        QCOMPARE(removedVideos, removed && type == QStringLiteral("short") ? QStringList{target.id()} : QStringList());
        QVERIFY(p.storage->metadata(otherPicture));
    }

    // Nobody has signed up, so no account is signed in. The post does not exist either, yet the
    // answer is Unauthenticated and not NotFound: the sign-in is checked before the target.
    void reportingNeedsASignedInRider()
    {
        QCOMPARE(refusal(QStringLiteral("submitContentReport"), {{QStringLiteral("targetType"), QStringLiteral("post")}, {QStringLiteral("targetId"), QStringLiteral("p1")}}),
                 BackendCode::Unauthenticated);
    }
};

// No window or QML is involved here, so the main without a GUI is enough.
QUILLMERE_TEST_GUILESS_MAIN(LocalModerationFunctionsTest)
#include "LocalModerationFunctionsTest.moc"
