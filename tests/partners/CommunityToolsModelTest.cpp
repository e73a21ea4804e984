// The community tools' state: blocked profiles in a stable order with deleted profiles kept, the
// badge catalogue and a target's badges, one unit of work at a time, the name rules and the badge
// picture.
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "PartnersError.h"
#include "community/CommunityToolsModel.h"

#include "testing/FakeDeviceLocale.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Reduces the rows to their ids in the model's order, so one comparison checks both membership and
// sorting.
QStringList blockedIds(const CommunityToolsModel &model)
{
    QStringList ids;
    for (const BlockedCommunityProfile &row : model.blocked())
        ids.append(row.id);
    return ids;
}

// Builds a catalogue entry as the server would send it. An invalid QVariant leaves its key out
// altogether, which is how a test makes an incomplete entry; an id of another type, such as a
// number, is passed through unchanged.
QVariantMap badge(const QVariant &id, const QVariant &name, const QVariant &imageUrl)
{
    QVariantMap entry;
    if (id.isValid())
        entry.insert(QStringLiteral("id"), id);
    if (name.isValid())
        entry.insert(QStringLiteral("name"), name);
    if (imageUrl.isValid())
        entry.insert(QStringLiteral("imageUrl"), imageUrl);
    return entry;
}

} // namespace

class CommunityToolsModelTest : public QObject
{
    Q_OBJECT

private:
    PartnersFixture f;

    // Writes the block document under the path current uid, underscore, blocked uid. It creates no
    // profile, so a test that wants a living rider must call rider() as well.
    void block(const QString &blockedUid)
    {
        f.store(QStringLiteral("blockedUsers/") + f.uid + u'_' + blockedUid,
                {{QStringLiteral("currentUserId"), f.uid}, {QStringLiteral("blockedUserId"), blockedUid}});
    }

    void rider(const QString &uid, const QString &username)
    {
        f.store(QStringLiteral("users/") + uid, {{QStringLiteral("username"), username}});
    }

    // Sends the work through run(), which catches a thrown error and shows it as error() and
    // errorText(), so loads expected to fail come this way. A QVERIFY that fails here returns from
    // this helper, not from the calling test.
    void runAndWait(CommunityToolsModel &model, CommunityToolsModel::Work work)
    {
        model.run(std::move(work));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. The call counts checked below
    // expect that no earlier test's calls are still recorded.
    void init() { f.start(QStringLiteral("ADMIN")); }

    void blockedRidersAreSortedByCharacterCodeAndKeepDeletedProfiles()
    {
        // Stored out of order on purpose. By character code A is 65, a is 97 and b is 98, so the
        // expected order is A, a, b whatever the usernames are.
        rider(QStringLiteral("b"), QStringLiteral("bea"));
        rider(QStringLiteral("A"), QStringLiteral("anton"));
        block(QStringLiteral("b"));
        block(QStringLiteral("A"));
        block(QStringLiteral("a")); // no document: the profile was deleted
        CommunityToolsModel model;
        QSignalSpy changes(&model, &CommunityToolsModel::blockedChanged);
        awaitTask(model.load(QStringLiteral("blocked"), std::nullopt));

        QCOMPARE(blockedIds(model), (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(model.blocked().at(0).user->username, QStringLiteral("anton"));
        // The row of a deleted profile stays with an empty user, so the block can still be seen
        // and lifted; blockedRows() tells the view through hasUser.
        QVERIFY(!model.blocked().at(1).user.has_value());
        QCOMPARE(model.blockedRows().at(1).toMap().value(QStringLiteral("hasUser")), QVariant(false));
        QCOMPARE(changes.size(), 1); // replaced in one assignment
    }

    void noBlockedRidersGiveAnEmptyList()
    {
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("blocked"), std::nullopt));
        QVERIFY(model.blocked().isEmpty());
    }

    void aFailingReadKeepsTheOldListAndEndsAsTheError()
    {
        // Five complete riders give the list that has to survive the failing reload.
        for (const QString &id : {QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4"), QStringLiteral("u5")}) {
            rider(id, id);
            block(id);
        }
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("blocked"), std::nullopt));
        QCOMPARE(model.blocked().size(), 5);
        // A sixth block, added after the first load, makes the two outcomes differ: a reload that
        // went through would show 6 rows, while the kept list still has 5.
        f.store(QStringLiteral("blockedUsers/") + f.uid + QStringLiteral("_u0"),
                {{QStringLiteral("currentUserId"), f.uid}, {QStringLiteral("blockedUserId"), QStringLiteral("u0")}});

        // One profile read out of several fails. The whole load must then fail, because a list
        // without u2 would look as if that rider were no longer blocked.
        f.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/u2"), BackendCode::Unavailable);
        runAndWait(model, [&model]() { return model.load(QStringLiteral("blocked"), std::nullopt); });

        QCOMPARE(model.blocked().size(), 5);
        QVERIFY(!model.error().value_or(QString()).isEmpty());
        QVERIFY(!model.busy());
    }

    void workOfferedWhileBusyIsDroppedAndKeepsTheError()
    {
        CommunityToolsModel model;
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is therefore stored in the returned task and surfaces when the task is
        // awaited, not when the lambda is called.
        runAndWait(model, []() -> QCoro::Task<> {
            throw PartnersError(QStringLiteral("erster Fehler"), QStringLiteral("first failure"));
            co_return;
        });
        QCOMPARE(model.errorText(), QStringLiteral("erster Fehler"));

        bool secondRan = false;
        Clock *clock = f.platform.clock;
        // Sleeps on the test clock, so the model stays busy until the test advances the time by
        // 1000 ms. That makes the overlap with the second work certain and not a matter of timing.
        model.run([clock]() -> QCoro::Task<> { co_await clock->sleep(1000); });
        QVERIFY(model.busy());
        QVERIFY(model.error() == std::nullopt); // cleared when the work started
        // Offered while the sleep is pending. It is dropped, not queued: the flag is still false
        // after the first work has ended and the model is idle again.
        model.run([&secondRan]() -> QCoro::Task<> {
            secondRan = true;
            co_return;
        });
        f.platform.clock->advance(1000);
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QVERIFY(!secondRan);
    }

    void theCatalogueSkipsIncompleteEntriesAndKeepsTheServersOrder()
    {
        // Four entries, two of them unusable: b3 has no imageUrl and the third has a number as its
        // id. What remains is b2 before b1, the server's order and not the sorted one.
        f.answer(QStringLiteral("getProfileBadges"),
                 QVariantMap{{QStringLiteral("badges"),
                              QVariantList{badge(QStringLiteral("b2"), QStringLiteral("Zwei"), QStringLiteral("https://img/2.png")),
                                           badge(QStringLiteral("b3"), QStringLiteral("Drei"), QVariant()),
                                           badge(7, QStringLiteral("Sieben"), QStringLiteral("https://img/7.png")),
                                           badge(QStringLiteral("b1"), QStringLiteral("Eins"), QStringLiteral("https://img/1.png"))}}});
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("badges"), std::nullopt));
        QCOMPARE(model.badges().size(), 2);
        QCOMPARE(model.badges().at(0).id, QStringLiteral("b2"));
        QCOMPARE(model.badges().at(1).id, QStringLiteral("b1"));
        // The entry names no kind, so this is the model's default.
        QCOMPARE(model.badges().at(1).kind, QStringLiteral("COMMUNITY"));
    }

    void aTargetsBadgesComeFromItsDocumentAndNoTargetLeavesThemAlone()
    {
        // Even an empty catalogue needs an answer here, because loading the badges tool asks for
        // the catalogue as well as for the target's document.
        f.answer(QStringLiteral("getProfileBadges"), QVariantMap{{QStringLiteral("badges"), QVariantList{}}});
        f.store(QStringLiteral("users/t1"), {{QStringLiteral("profileBadgeIds"), QVariantList{QStringLiteral("b1"), QStringLiteral("b2")}}});
        f.store(QStringLiteral("users/t2"), {{QStringLiteral("username"), QStringLiteral("none")}});
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("badges"), QStringLiteral("t1")));
        QCOMPARE(model.awarded(), (QSet<QString>{QStringLiteral("b1"), QStringLiteral("b2")}));

        // Without a target the awarded set is left as it was, so the two badges of t1 are still
        // there.
        awaitTask(model.load(QStringLiteral("badges"), std::nullopt));
        QCOMPARE(model.awarded().size(), 2);

        // A target whose document has no profileBadgeIds is different from no target: the set is
        // replaced by an empty one, so t1's badges do not appear on t2.
        awaitTask(model.load(QStringLiteral("badges"), QStringLiteral("t2")));
        QVERIFY(model.awarded().isEmpty());
    }

    void aFailingCatalogueChangesNothing()
    {
        f.answer(QStringLiteral("getProfileBadges"),
                 QVariantMap{{QStringLiteral("badges"), QVariantList{badge(QStringLiteral("b1"), QStringLiteral("Eins"), QStringLiteral("u"))}}});
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("badges"), std::nullopt));
        // Replaces the good answer with a refusal, whose message must reach errorText() unchanged
        // while the one badge from the first load remains.
        f.refuse(QStringLiteral("getProfileBadges"), QStringLiteral("Nur der Admin darf das."));
        runAndWait(model, [&model]() { return model.load(QStringLiteral("badges"), QStringLiteral("t1")); });
        QCOMPARE(model.errorText(), QStringLiteral("Nur der Admin darf das."));
        QCOMPARE(model.badges().size(), 1);
    }

    void awardingFollowsTheTargetsBadgesAfterTheReload()
    {
        f.answer(QStringLiteral("getProfileBadges"),
                 QVariantMap{{QStringLiteral("badges"), QVariantList{badge(QStringLiteral("b1"), QStringLiteral("Eins"), QStringLiteral("u"))}}});
        // Stands in for the server and writes the badge ids into the target's document. The model
        // can pick up the change from there when it reloads, so the test covers the whole round
        // trip.
        f.platform.functions->setHandler(QStringLiteral("assignProfileBadge"),
                                         LocalFunctions::PlainHandler([this](const QVariantMap &request, const CallContext &) {
                                             const bool enabled = request.value(QStringLiteral("enabled")).toBool();
                                             f.store(QStringLiteral("users/t1"),
                                                     {{QStringLiteral("profileBadgeIds"),
                                                       enabled ? QVariantList{QStringLiteral("b1")} : QVariantList{}}});
                                             return QVariant(QVariantMap{});
                                         }));
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("badges"), QStringLiteral("t1")));
        // The model chooses the direction from its awarded set. b1 is not in it at first, so
        // enabled is sent as true; after the reload it is, so the same call sends false.
        model.toggleBadge(QStringLiteral("t1"), QStringLiteral("b1"));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QCOMPARE(model.awardedIds(), QStringList{QStringLiteral("b1")});
        model.toggleBadge(QStringLiteral("t1"), QStringLiteral("b1"));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QVERIFY(model.awarded().isEmpty());

        const QList<RecordedCall> sent = f.calls(QStringLiteral("assignProfileBadge"));
        QCOMPARE(sent.size(), 2);
        // Compares the whole map, so an extra or missing field in the request fails too.
        QCOMPARE(sent.at(0).data, (QVariantMap{{QStringLiteral("uid"), QStringLiteral("t1")},
                                               {QStringLiteral("badgeId"), QStringLiteral("b1")},
                                               {QStringLiteral("enabled"), true}}));
        QCOMPARE(sent.at(1).data.value(QStringLiteral("enabled")), QVariant(false));
    }

    void unblockingAnIdNotListedLeavesTheListButReachesTheServer()
    {
        rider(QStringLiteral("u1"), QStringLiteral("one"));
        block(QStringLiteral("u1"));
        block(QStringLiteral("u2"));
        CommunityToolsModel model;
        awaitTask(model.load(QStringLiteral("blocked"), std::nullopt));
        // Stored after the load, so the server knows this block and the model does not. Unblocking
        // must not depend on the id being in the list.
        f.store(QStringLiteral("blockedUsers/") + f.uid + QStringLiteral("_u3"),
                {{QStringLiteral("currentUserId"), f.uid}, {QStringLiteral("blockedUserId"), QStringLiteral("u3")}});

        awaitTask(model.unblock(QStringLiteral("u3")));
        QCOMPARE(blockedIds(model), (QStringList{QStringLiteral("u1"), QStringLiteral("u2")}));
        // An empty map from read() means the document is gone.
        QVERIFY(f.read(QStringLiteral("blockedUsers/") + f.uid + QStringLiteral("_u3")).isEmpty());

        // The listed case: the row leaves the list without another load, and u2 stays although it
        // has no profile.
        awaitTask(model.unblock(QStringLiteral("u1")));
        QCOMPARE(blockedIds(model), QStringList{QStringLiteral("u2")});
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty is not a name") << QString() << false;
        QTest::newRow("only spaces are not a name") << QStringLiteral("   ") << false;
        QTest::newRow("only line breaks are not a name") << QStringLiteral("\n\t") << false;
        QTest::newRow("one character is") << QStringLiteral("x") << true;
        // The limit is inclusive: 40 passes and 41 fails.
        QTest::newRow("40 characters are") << QString(40, u'a') << true;
        QTest::newRow("41 characters are too many") << QString(41, u'a') << false;
        // 44 characters as typed, 40 after the ends are trimmed.
        QTest::newRow("spaces at the ends do not count") << QStringLiteral("  ") + QString(40, u'a') + QStringLiteral("  ") << true;
        // The emoji is three characters of two UTF-16 units each plus two joiners, 8 units in all.
        // QString::size() would say 47, but the rule counts what a reader sees: 39 + 1 = 40.
        QTest::newRow("a family emoji counts once") << QString(39, u'a') + QStringLiteral("👨‍👩‍👧") << true;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(CommunityToolsModel::isValidName(name), valid);
    }

    void theDisplayNameChangesOnceIn24Hours_data()
    {
        // A QVariant, so that an invalid value can stand for a profile that has never changed its
        // name.
        QTest::addColumn<QVariant>("changedAgoMs");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("never changed") << QVariant() << true;
        QTest::newRow("23 hours ago") << QVariant(qint64(23) * 3'600'000) << false;
        // Exactly 24 hours, 86,400,000 ms, is already allowed; the waiting time ends on that
        // millisecond.
        QTest::newRow("24 hours ago") << QVariant(qint64(24) * 3'600'000) << true;
        QTest::newRow("a minute ago") << QVariant(qint64(60'000)) << false;
    }

    void theDisplayNameChangesOnceIn24Hours()
    {
        QFETCH(QVariant, changedAgoMs);
        QFETCH(bool, allowed);
        // The text checked below is the English one, so the language is fixed first.
        f.platform.setLanguage(QStringLiteral("en"));
        const qint64 now = f.platform.clock->nowMs();
        QVariantMap user{{QStringLiteral("username"), QStringLiteral("rider")}};
        if (changedAgoMs.isValid())
            user.insert(QStringLiteral("displayNameChangedAtEpochMillis"), now - changedAgoMs.toLongLong());
        QCOMPARE(CommunityToolsModel::nameChangeAllowed(user), allowed);
        const QString line = CommunityToolsModel::nextNameChangeText(user);
        // The hint and the permission must agree: the line is empty exactly when a change is
        // allowed, and otherwise it tells when the next one is.
        QCOMPARE(line.isEmpty(), allowed);
        if (!allowed)
            QVERIFY(line.startsWith(QStringLiteral("Change again: ")));
    }

    void theNameFieldStartsWithTheDisplayNameOrTheUsername()
    {
        const QVariantMap named{{QStringLiteral("displayName"), QStringLiteral("Mara")}, {QStringLiteral("username"), QStringLiteral("mara_rides")}};
        // An empty displayName counts as none, so the username is used.
        const QVariantMap unnamed{{QStringLiteral("displayName"), QString()}, {QStringLiteral("username"), QStringLiteral("mara_rides")}};
        QCOMPARE(CommunityToolsModel::initialName(QStringLiteral("name"), named), QStringLiteral("Mara"));
        QCOMPARE(CommunityToolsModel::initialName(QStringLiteral("name"), unnamed), QStringLiteral("mara_rides"));
        // The other tool has a name field too, for a new badge, and it must not start with the
        // rider's name.
        QCOMPARE(CommunityToolsModel::initialName(QStringLiteral("badges"), named), QString());
        QCOMPARE(CommunityToolsModel::initialName(QStringLiteral("name"), {}), QString());
    }

    void savingTheNameSendsTheTextAsTyped()
    {
        f.answer(QStringLiteral("updateDisplayName"), QVariantMap{});
        CommunityToolsModel model;
        QSignalSpy saved(&model, &CommunityToolsModel::nameSaved);
        // The spaces are sent as they are. Trimming is the server's part: the embedded backend
        // stores the same text as Mara.
        model.saveName(QStringLiteral("  Mara  "));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(f.calls(QStringLiteral("updateDisplayName")).at(0).data,
                 (QVariantMap{{QStringLiteral("displayName"), QStringLiteral("  Mara  ")}}));
    }

    void aLandscapePictureIsStretchedToA192PixelSquarePng()
    {
        QImage landscape(300, 100, QImage::Format_RGB32);
        landscape.fill(Qt::red);
        {
            // The inner scope ends the painter before the image is saved; until then it would
            // still be painting on it.
            QPainter painter(&landscape);
            painter.fillRect(150, 0, 150, 100, Qt::blue);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so the pure red and blue reach the renderer unchanged and can be
        // compared exactly afterwards.
        QVERIFY(landscape.save(&buffer, "PNG"));

        const QByteArray png = CommunityToolsModel::renderBadgePicture(jpeg);
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage badge = QImage::fromData(png, "PNG");
        QCOMPARE(badge.size(), QSize(192, 192));
        // Squeezed, not cropped: both halves are still there, side by side, top to bottom.
        QCOMPARE(QColor(badge.pixel(20, 5)), QColor(Qt::red));
        // Rows 5 and 186 lie near the top and bottom edges. A picture fitted with its proportions
        // kept would be 192 by 64, in rows 64 to 127 when centred, and would leave both rows
        // uncovered. Column 20 corresponds to about 31 of 300, in the red half, and column 172 to
        // about 269, in the blue half.
        QCOMPARE(QColor(badge.pixel(20, 186)), QColor(Qt::red));
        QCOMPARE(QColor(badge.pixel(172, 96)), QColor(Qt::blue));
    }

    void aFileThatIsNoImageIsReportedAndKeepsThePicture()
    {
        f.platform.setLanguage(QStringLiteral("de"));
        // Called directly, the renderer throws. Through the model below, the same kind of failure
        // becomes an error text and no exception leaves the call.
        QVERIFY_THROWS_EXCEPTION(PartnersError, CommunityToolsModel::renderBadgePicture("not an image"));

        QTemporaryFile text;
        QVERIFY(text.open());
        text.write("plain text");
        // Closing writes the text out, and the file stays on disk until the object is destroyed,
        // so it must live until the model has finished reading.
        text.close();
        CommunityToolsModel model;
        model.renderPicture(QUrl::fromLocalFile(text.fileName()));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QCOMPARE(model.errorText(), QStringLiteral("Bild konnte nicht geladen werden."));
        QVERIFY(!model.hasPicture());
    }

    void aCreatedBadgeEmptiesThePictureAndReloadsTheCatalogue()
    {
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::green);
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/badgeXXXXXX.png"));
        QVERIFY(file.open());
        QVERIFY(square.save(&file, "PNG"));
        file.close();
        f.answer(QStringLiteral("createProfileBadge"), QVariantMap{});
        // Creating a badge reloads the catalogue, so this call needs an answer as well or the work
        // would end in an error.
        f.answer(QStringLiteral("getProfileBadges"), QVariantMap{});
        CommunityToolsModel model;
        model.createBadge(QStringLiteral("Schrauber")); // no picture yet: nothing is sent
        QVERIFY(f.calls(QStringLiteral("createProfileBadge")).isEmpty());

        model.renderPicture(QUrl::fromLocalFile(file.fileName()));
        QVERIFY(waitUntil([&] { return !model.busy(); }));
        QVERIFY(model.hasPicture());
        // Kept before the badge is created, because success empties the picture and the request
        // could not be checked against it any more.
        const QString picture = model.pictureBase64();
        QSignalSpy created(&model, &CommunityToolsModel::badgeCreated);
        model.createBadge(QStringLiteral(" Schrauber "));
        QVERIFY(waitUntil([&] { return !model.busy(); }));

        QCOMPARE(created.size(), 1);
        QVERIFY(!model.hasPicture());
        QCOMPARE(f.calls(QStringLiteral("createProfileBadge")).at(0).data,
                 (QVariantMap{{QStringLiteral("name"), QStringLiteral(" Schrauber ")}, {QStringLiteral("imageBase64"), picture}}));
        // Exactly one load: the reload after the creation. Neither the ignored first attempt nor
        // the rendering asks for the catalogue.
        QCOMPARE(f.calls(QStringLiteral("getProfileBadges")).size(), 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included
// below, after the class.
QUILLMERE_TEST_MAIN(CommunityToolsModelTest)
#include "CommunityToolsModelTest.moc"
