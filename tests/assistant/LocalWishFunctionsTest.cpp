// The embedded backend's weekly suggestion: one per calendar week on the server's clock, follow-up
// rounds that the server decides, the limits it enforces, and a review that only moderators reach
// and that records each decision once.
#include "TestRunner.h"
#include "WishTestFixtures.h"

#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalWishFunctions.h"
#include "localserver/LocalWishStatus.h"
#include "localserver/LocalWishStore.h"
#include "wish/AiWishViewModel.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// 2026-01-01 is a Thursday; the week ends on Sunday 2026-01-04 at 24:00 in Berlin (23:00 UTC).
const qint64 wishNextMondayMs = QDateTime(QDate(2026, 1, 4), QTime(23, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// A German suggestion of `length` characters.
QString wishText(int length)
{
    // One sentence is 54 characters with its closing blank, and the cut may fall anywhere: 80 ends
    // inside the second sentence after "Karte", while 150 = 2 * 54 + 42 ends on a blank. Tests
    // that compare the text afterwards have to allow for that.
    const QString sentence = QStringLiteral("Ich wünsche mir eine Karte der Ladesäulen mit Filter. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    return text.left(length);
}

// A real JPEG of the given size, because the server looks at the picture and its dimensions and
// not only at the text.
QString wishJpegBase64(const QSize &size)
{
    return QString::fromLatin1(wishTestPicture(size, "JPEG").toBase64());
}

// `followUp` tells an answer to the server's open question from a new suggestion; the two are
// checked by different rules.
QVariantMap wishRequest(const QString &text, bool followUp = false, const QStringList &images = {})
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("images"), images}, {QStringLiteral("followUp"), followUp}};
}

} // namespace

// The functions are called as whichever account signed up last. init() leaves that at the rider
// "mara"; tests that need others call signUp(), and from then on calls run as the new account.
class LocalWishFunctionsTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    // The uid of "mara", kept because it stays the right key for her status and her stored
    // suggestion even after another account has signed up.
    QString riderUid;

    // For suggestions that should be taken; a refusal throws and ends the test. Refusals are read
    // with failure().
    QVariantMap submit(const QVariantMap &request)
    {
        return awaitTask(p.functions->call(QStringLiteral("aiWishSubmit"), request)).toMap();
    }

    // The failure of a call; a default error when it answered.
    BackendError failure(const QString &name, const QVariantMap &request)
    {
        // Only BackendError is turned into a return value; any other exception goes on to the
        // test.
        try {
            awaitTask(p.functions->call(name, request));
        } catch (const BackendError &error) {
            return error;
        }
        // The code Ok and empty details match none of the refusals the tests look for, so a call
        // that is wrongly accepted fails the comparison.
        return BackendError(QString(), BackendCode::Ok, QString());
    }

    // Asks for the rider's status by uid, without going through a function. It works no matter who
    // is signed in and does not need the assistant functions, which init() does not register.
    QVariantMap wishStatus()
    {
        return awaitTask(localWishStatus(p.database, p.clock, riderUid));
    }

    // Creates the account, which also signs it in, and then writes its user document. The review
    // takes the name it shows and the caller's right to moderate from there; the "role" key is
    // left out for ordinary riders.
    QString signUp(const QString &email, const QString &username, const QString &role = {})
    {
        const QString uid = awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
        QVariantMap user{{QStringLiteral("username"), username}};
        if (!role.isEmpty())
            user.insert(QStringLiteral("role"), role);
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid), user));
        return uid;
    }

    // Runs as the current account, so a moderator has to have signed up before.
    QVariantList reviewItems()
    {
        return awaitTask(p.functions->call(QStringLiteral("aiWishReviewList"), {})).toMap().value(QStringLiteral("items")).toList();
    }

    // Only builds the request for aiWishReviewDecide; it calls nothing.
    QVariantMap decide(const QString &id, bool approve)
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("approve"), approve}};
    }

private Q_SLOTS:
    // The functions are registered before the first account is created, and the clock starts in
    // the week that wishNextMondayMs ends.
    void init()
    {
        p = TestPlatform::install();
        registerLocalWishFunctions(*p.functions, *p.database, *p.clock);
        riderUid = signUp(QStringLiteral("mara@example.com"), QStringLiteral("mara"));
    }

    void oneSuggestionPerCalendarWeek_data()
    {
        QTest::addColumn<qint64>("secondAtMs");
        QTest::addColumn<bool>("accepted");
        // The two rows are one minute apart, 22:59 and 23:00 UTC. The boundary itself already
        // belongs to the new week.
        QTest::newRow("same week: Sunday 23:59 in Berlin") << wishNextMondayMs - 60'000 << false;
        QTest::newRow("next week: Monday 00:00 in Berlin") << wishNextMondayMs << true;
    }

    void oneSuggestionPerCalendarWeek()
    {
        QFETCH(qint64, secondAtMs);
        QFETCH(bool, accepted);
        const QVariantMap first = submit(wishRequest(wishText(300)));
        QCOMPARE(first.value(QStringLiteral("pending")).toBool(), true);
        // Times travel as doubles. Milliseconds of this size are far below 2^53, so the comparison
        // is exact.
        QCOMPARE(first.value(QStringLiteral("nextAt")).toDouble(), double(wishNextMondayMs));
        QCOMPARE(wishStatus().value(QStringLiteral("available")).toBool(), false);
        QCOMPARE(wishStatus().value(QStringLiteral("nextAt")).toDouble(), double(wishNextMondayMs));

        // Sets the clock to the row's moment, not by an interval, so the result does not depend on
        // when the first suggestion was sent.
        p.clock->setWallTime(secondAtMs);
        if (accepted) {
            QCOMPARE(wishStatus().value(QStringLiteral("available")).toBool(), true);
            // The key is missing, not zero, once the rider may send again.
            QVERIFY(!wishStatus().contains(QStringLiteral("nextAt")));
            QCOMPARE(submit(wishRequest(wishText(300))).value(QStringLiteral("pending")).toBool(), true);
            return;
        }
        const BackendError used = failure(QStringLiteral("aiWishSubmit"), wishRequest(wishText(300)));
        QCOMPARE(used.details().value(QStringLiteral("reason")).toString(), QStringLiteral("WEEK_USED"));
        QCOMPARE(used.details().value(QStringLiteral("nextAt")).toDouble(), double(wishNextMondayMs));
    }

    void serverDecidesTheFollowUpRounds()
    {
        // 80 characters ask back; each short answer asks again, up to three questions.
        QVariantMap answer = submit(wishRequest(QStringLiteral("  ") + wishText(80) + QStringLiteral("\n")));
        // Rounds count the questions from 0. The first question is round 0, and short answers lead
        // to rounds 1 and 2; the third answer ends the exchange even though it is short too.
        QCOMPARE(answer.value(QStringLiteral("pending")).toBool(), false);
        QCOMPARE(answer.value(QStringLiteral("round")).toInt(), 0);
        QCOMPARE(answer.value(QStringLiteral("maxMessages")).toInt(), 3);
        const QString question = answer.value(QStringLiteral("followUp")).toString();
        QVERIFY(question.startsWith(QStringLiteral("Danke! Kannst du genauer beschreiben")));

        // The status repeats the open question and its round, so a client that was closed in
        // between can show it again.
        const QVariantMap open = wishStatus().value(QStringLiteral("followUp")).toMap();
        QCOMPARE(open.value(QStringLiteral("question")).toString(), question);
        QCOMPARE(open.value(QStringLiteral("round")).toInt(), 0);
        QCOMPARE(open.value(QStringLiteral("maxMessages")).toInt(), 3);
        // Long enough to be accepted on its own, but sent as a new suggestion. The week is used up
        // from the first message, not only when the exchange ends.
        QCOMPARE(failure(QStringLiteral("aiWishSubmit"), wishRequest(wishText(300))).details().value(QStringLiteral("reason")).toString(),
                 QStringLiteral("WEEK_USED"));

        answer = submit(wishRequest(QStringLiteral("Im Kartenbereich."), true));
        QCOMPARE(answer.value(QStringLiteral("round")).toInt(), 1);
        QCOMPARE(wishStatus().value(QStringLiteral("followUp")).toMap().value(QStringLiteral("round")).toInt(), 1);
        answer = submit(wishRequest(QStringLiteral("Schneller laden."), true));
        QCOMPARE(answer.value(QStringLiteral("round")).toInt(), 2);
        answer = submit(wishRequest(QStringLiteral("Nichts weiter."), true));
        QCOMPARE(answer.value(QStringLiteral("pending")).toBool(), true);
        QCOMPARE(answer.value(QStringLiteral("followUp")).toString(), QString());
        QVERIFY(answer.value(QStringLiteral("reply")).toString().contains(QStringLiteral("Moderationsteam")));
        // With the exchange over, the status no longer offers a question to answer.
        QVERIFY(!wishStatus().contains(QStringLiteral("followUp")));

        // An answer needs an open question; without one it fails with FailedPrecondition, not with
        // WEEK_USED.
        const BackendError noQuestion = failure(QStringLiteral("aiWishSubmit"), wishRequest(QStringLiteral("Noch was."), true));
        QCOMPARE(BackendCode(noQuestion.code()), BackendCode::FailedPrecondition);
    }

    void enoughDetailEndsTheExchangeEarly()
    {
        const QVariantMap first = submit(wishRequest(QStringLiteral("I would like a map of charging stations with filters for plug type, "
                                                                    "please, when I ride in the evening.")));
        QVERIFY(first.value(QStringLiteral("followUp")).toString().startsWith(QStringLiteral("Thanks! Can you describe")));
        // A detailed answer ends the exchange after one question where three are possible. It is
        // written in German, yet the reply stays English: the first message settled the language.
        const QVariantMap last = submit(wishRequest(wishText(150), true));
        QCOMPARE(last.value(QStringLiteral("pending")).toBool(), true);
        QVERIFY(last.value(QStringLiteral("reply")).toString().startsWith(QStringLiteral("Your suggestion has arrived")));
    }

    void limitsAreTheServers_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        const int invalid = int(BackendCode::InvalidArgument);
        // With the blanks the text has 3 + 59 + 2 = 64 characters and would pass the minimum of
        // 60, so this row shows that outer blanks are not counted.
        QTest::newRow("59 characters inside blanks are too short")
            << wishRequest(QStringLiteral("   ") + wishText(59) + QStringLiteral("  ")) << invalid << QStringLiteral("TOO_SHORT");
        // Of these refusals only the short text carries a reason; the others are told apart by
        // their code alone, hence the empty string.
        QTest::newRow("1501 characters are too long") << wishRequest(wishText(1501)) << invalid << QString();
        const QString shot = wishJpegBase64(QSize(64, 48));
        // One more than the two screenshots a suggestion may have; each of them is fine by itself.
        QTest::newRow("three screenshots are too many") << wishRequest(wishText(300), false, {shot, shot, shot}) << invalid << QString();
        QTest::newRow("a screenshot that is no picture")
            << wishRequest(wishText(300), false, {QStringLiteral("bm90IGEgcGljdHVyZQ==")}) << invalid << QString();
        // Only the width is over the limit, by one pixel. The height of 10 shows that one long
        // side is enough to be refused.
        QTest::newRow("a screenshot above 1280 pixels")
            << wishRequest(wishText(300), false, {wishJpegBase64(QSize(1281, 10))}) << invalid << QString();
    }

    void limitsAreTheServers()
    {
        QFETCH(QVariantMap, request);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const BackendError refused = failure(QStringLiteral("aiWishSubmit"), request);
        QCOMPARE(refused.code(), code);
        QCOMPARE(refused.details().value(QStringLiteral("reason")).toString(), reason);
        // A refused suggestion does not use up the week, so the rider can correct it and send
        // again.
        QCOMPARE(wishStatus().value(QStringLiteral("available")).toBool(), true);
    }

    void screenshotsAreCountedNotStoredAndBoundariesPass()
    {
        // Everything sits exactly on its limit at once: 1280 pixels on the long side, 60
        // characters and two screenshots.
        const QString shot = wishJpegBase64(QSize(1280, 960));
        submit(wishRequest(wishText(60), false, {shot, shot}));
        const QVariantMap stored = awaitTask(p.database->getDocument(LocalWishStore::wishPath(riderUid, p.clock->nowMs()))).data;
        QCOMPARE(stored.value(QStringLiteral("imageCount")).toInt(), 2);
        // The first 40 characters of the encoded picture serve as its fingerprint. They must not
        // appear anywhere in the stored document, under whatever key.
        QVERIFY(!QJsonDocument::fromVariant(stored).toJson().contains(shot.left(40).toLatin1()));
    }

    void signedOutCallersAreRefused()
    {
        p.auth->signOut();
        // The suggestion itself would be accepted, so the missing account is the only ground for
        // refusal.
        QCOMPARE(BackendCode(failure(QStringLiteral("aiWishSubmit"), wishRequest(wishText(300))).code()), BackendCode::Unauthenticated);
    }

    void reviewIsForModeratorsAndDecidedOnce()
    {
        submit(wishRequest(wishText(300)));
        // Gives the first suggestion an earlier time than the second, so that the oldest-first
        // order below is certain.
        p.clock->advance(1000);
        signUp(QStringLiteral("jo@example.com"), QStringLiteral("jo"));
        submit(wishRequest(QStringLiteral("Die App stürzt ab, wenn ich ein Video hochlade. ") + wishText(250)));
        signUp(QStringLiteral("kim@example.com"), QStringLiteral("kim"));
        submit(wishRequest(wishText(80))); // waits for its follow-up answer, not for a review

        // The caller is "kim", who has no role. The id "x" does not exist, yet the answer is
        // PermissionDenied and not NotFound: the role is checked before the suggestion is looked
        // up.
        for (const QString &function : {QStringLiteral("aiWishReviewList"), QStringLiteral("aiWishReviewDecide")})
            QCOMPARE(BackendCode(failure(function, decide(QStringLiteral("x"), true)).code()), BackendCode::PermissionDenied);

        signUp(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        QVariantList items = reviewItems();
        // Three riders have written, but the one with an open question is not up for review yet.
        QCOMPARE(items.size(), 2);
        const QVariantMap oldest = items.at(0).toMap();
        QCOMPARE(oldest.value(QStringLiteral("user")).toString(), QStringLiteral("mara"));
        QCOMPARE(oldest.value(QStringLiteral("category")).toString(), QStringLiteral("IDEA"));
        QCOMPARE(oldest.value(QStringLiteral("score")).toInt(), 3);
        // The summary is the suggestion's first sentence without the blank after it, although the
        // text repeats that sentence several times.
        QCOMPARE(oldest.value(QStringLiteral("summary")).toString(), QStringLiteral("Ich wünsche mir eine Karte der Ladesäulen mit Filter."));
        QCOMPARE(items.at(1).toMap().value(QStringLiteral("category")).toString(), QStringLiteral("BUG"));

        const QString id = oldest.value(QStringLiteral("id")).toString();
        awaitTask(p.functions->call(QStringLiteral("aiWishReviewDecide"), decide(id, true)));
        // The second decision is the opposite one, so if it went through, the state read below
        // would no longer be APPROVED.
        QCOMPARE(BackendCode(failure(QStringLiteral("aiWishReviewDecide"), decide(id, false)).code()), BackendCode::FailedPrecondition);
        items = reviewItems();
        QCOMPARE(items.size(), 1);
        // The decided suggestion leaves the list, and what remains is the other one.
        QVERIFY(items.at(0).toMap().value(QStringLiteral("id")).toString() != id);
        const QVariantMap stored = awaitTask(p.database->getDocument(DocumentPath(LocalWishStore::collection, id))).data;
        QCOMPARE(stored.value(QStringLiteral("state")).toString(), QStringLiteral("APPROVED"));

        QCOMPARE(BackendCode(failure(QStringLiteral("aiWishReviewDecide"), decide(QStringLiteral("nope"), true)).code()), BackendCode::NotFound);
        // The "approve" key is missing. It has to be refused and not read as false, which would
        // turn the suggestion down.
        QCOMPARE(BackendCode(failure(QStringLiteral("aiWishReviewDecide"), {{QStringLiteral("id"), id}}).code()),
                 BackendCode::InvalidArgument);
    }

    void reviewTextCarriesTheFollowUpExchange()
    {
        submit(wishRequest(wishText(80)));
        submit(wishRequest(wishText(150), true));
        // ADMIN is the second role that may open the review; the test above uses MODERATOR.
        signUp(QStringLiteral("admin@example.com"), QStringLiteral("admin"), QStringLiteral("ADMIN"));
        const QString text = reviewItems().value(0).toMap().value(QStringLiteral("text")).toString();
        // The review text joins the exchange: the suggestion, a blank line, the server's question
        // after a dash, and the rider's answer on the next line.
        QVERIFY2(text.contains(QStringLiteral("\n\n– Danke! Kannst du genauer beschreiben")), qPrintable(text));
        // wishText(150) ends on a blank, which the stored text does not keep, so the expected text
        // has to be trimmed as well.
        QVERIFY(text.endsWith(QStringLiteral("\n") + wishText(150).trimmed()));
    }

    void textIsDeletedAfterNinetyDays()
    {
        submit(wishRequest(wishText(300)));
        // The path depends on the time of the suggestion, so it must be worked out before the
        // clock moves on.
        const DocumentPath first = LocalWishStore::wishPath(riderUid, p.clock->nowMs());
        // One millisecond past the time a text is kept. A second suggestion is sent before the
        // check, and the new week lets it through.
        p.clock->advance(LocalWishStore::keepTextMs + 1);
        submit(wishRequest(wishText(300)));
        QVERIFY(!awaitTask(p.database->getDocument(first)).exists);
    }

    // The screen's state against this backend: the status opens the form, a short suggestion is asked
    // about, and a detailed answer ends the exchange for a moderator's review.
    void screenStateFollowsTheEmbeddedServer()
    {
        // The screen first asks for the status, which comes from the assistant functions; init()
        // registers only the wish functions.
        registerLocalAssistantFunctions(*p.functions, *p.database, *p.clock);
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        QCOMPARE(vm.wishAvailable(), true);
        QCOMPARE(vm.minChars(), 60);
        // One character below the minimum the server reported, so the screen holds the text back
        // without asking.
        QVERIFY(!vm.canSend(wishText(59)));

        awaitTask(vm.submit(wishText(80)));
        QCOMPARE(vm.body(), QStringLiteral("answer"));
        // The server's round 0 is shown to the rider as message 1.
        QCOMPARE(vm.roundText(), QStringLiteral("Nachricht 1 von 3"));
        QCOMPARE(vm.wishAvailable(), false);

        // The same submit() as before, but the screen now has to mark the text as an answer; sent
        // as a new suggestion it would be refused, as the week is used.
        awaitTask(vm.submit(wishText(150)));
        QCOMPARE(vm.body(), QStringLiteral("result"));
        QCOMPARE(vm.resultTitle(), QStringLiteral("Danke – das klingt hilfreich!"));
        // Monday 00:00 in Berlin, shown in the machine's own time zone.
        const QDate nextDate = QDateTime::fromMSecsSinceEpoch(wishNextMondayMs).toLocalTime().date();
        // 23:00 UTC is 05.01.2026 in Berlin but still 04.01.2026 on a machine in New York, so the
        // expected date is worked out in local time and not written out.
        QCOMPARE(vm.resultNextAttempt(), QStringLiteral("Nächster Versuch: ab ") + nextDate.toString(QStringLiteral("dd.MM.yyyy")));
    }

    void theAppCannotReadOrWriteSuggestions()
    {
        submit(wishRequest(wishText(300)));
        // A separate, empty database behind the rules; the suggestion above lies in p.database.
        // Reading a missing document normally succeeds with `exists` false, so a failed read here
        // comes from the rules.
        RuledDocumentDatabase rules(std::make_unique<LocalDocumentDatabase>(*p.clock), *p.auth);
        registerLocalWishRules(rules);
        // The reader is the suggestion's own author: even she gets at it only through the
        // functions.
        TaskProbe<DocumentSnapshot> read(rules.getDocument(LocalWishStore::wishPath(riderUid, p.clock->nowMs())));
        QVERIFY(read.waitDone());
        QVERIFY(read.failed());
        // Writing is refused as well, so the app cannot place a suggestion past the weekly limit
        // and the length checks.
        TaskProbe<void> write(rules.set(DocumentPath(LocalWishStore::collection, QStringLiteral("forged")), {}));
        QVERIFY(write.waitDone());
        QVERIFY(write.failed());
    }
};

QUILLMERE_TEST_MAIN(LocalWishFunctionsTest)

#include "LocalWishFunctionsTest.moc"
