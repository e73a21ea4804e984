// The weekly suggestion's state: the limits a status gives (and the defaults that a status without
// them keeps), the follow-up rounds in which the server's status has the last word, the guard
// against a second submission, and screenshots that are refused when they cannot be read.
#include "TestRunner.h"
#include "WishTestFixtures.h"

#include "wish/AiWishViewModel.h"

#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// The two flags are separate: the outer one is for the assistant as a whole, the one inside the
// wish for this week's form.
QVariantMap wishStatusOf(const QVariantMap &wish, bool available = true)
{
    return {{QStringLiteral("available"), available}, {QStringLiteral("wish"), wish}};
}

// These limits differ from the view model's defaults, so a test can tell whether the status was
// applied.
QVariantMap openWish(int minChars = 40, int maxChars = 2000, int maxImages = 3)
{
    return {{QStringLiteral("available"), true},
            {QStringLiteral("minChars"), minChars},
            {QStringLiteral("maxChars"), maxChars},
            {QStringLiteral("maxImages"), maxImages}};
}

QVariantMap wishWithQuestion(const QString &question, int round, int maxMessages)
{
    QVariantMap wish = openWish();
    // An open question closes the form for new suggestions, so the wish counts as unavailable
    // while the follow-up is there.
    wish.insert(QStringLiteral("available"), false);
    wish.insert(QStringLiteral("followUp"), QVariantMap{{QStringLiteral("question"), question},
                                                        {QStringLiteral("round"), round},
                                                        {QStringLiteral("maxMessages"), maxMessages}});
    return wish;
}

QVariantMap askingBack(const QString &question, int round, int maxMessages)
{
    // In the reply to a submission, the question is plain text with the round beside it. In the
    // status the same facts sit together in a map, as wishWithQuestion builds it, so the two
    // shapes must not be mixed up.
    return {{QStringLiteral("followUp"), question}, {QStringLiteral("round"), round}, {QStringLiteral("maxMessages"), maxMessages}};
}

QVariantMap finalAnswer(bool pending, const QString &reply, std::optional<double> nextAt)
{
    QVariantMap answer{{QStringLiteral("pending"), pending}, {QStringLiteral("reply"), reply}};
    // Without a date the key is left out entirely, not set to 0, so the tests cover a reply that
    // names no next attempt.
    if (nextAt)
        answer.insert(QStringLiteral("nextAt"), *nextAt);
    return answer;
}


// Noon on a day, so that the local time zone shows the same date.
double wishNoon(int year, int month, int day)
{
    // The date travels as milliseconds since the epoch in a double, the form that nextAt has in
    // both the status and the final answer.
    return double(QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

} // namespace

class AiWishViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    WishServerDouble server;

    // The calls are in the order they were made, so last() is the newest submission.
    QList<RecordedCall> submissions() const { return p.functions->callsTo(QStringLiteral("aiWishSubmit")); }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
        // A new double starts without the answers, failures and hold of the test before, and it
        // can be installed only once the new platform exists.
        server = WishServerDouble();
        server.install(p);
    }

    void waitingFormHasTheDefaults()
    {
        // No refresh is started here, so these are the values the form shows before any status has
        // arrived.
        AiWishViewModel vm;
        QCOMPARE(vm.loading(), true);
        QCOMPARE(vm.body(), QStringLiteral("form"));
        QCOMPARE(vm.minChars(), 60);
        QCOMPARE(vm.maxChars(), 1500);
        QCOMPARE(vm.maxImages(), 2);
        // 200 characters lie between the default limits of 60 and 1500, so it is the missing
        // status that keeps the button off, not the length.
        QVERIFY(!vm.canSend(QString(200, u'x')));
        QCOMPARE(vm.notice(), QString());
    }

    void statusLimitsDecideTheSendButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("39 characters stay below the minimum of 40") << QString(39, u'a') << false;
        QTest::newRow("40 characters reach it") << QString(40, u'a') << true;
        // Only what is left after trimming counts: 44 characters with the blanks and line breaks,
        // 39 without them.
        QTest::newRow("blanks and line breaks around do not count") << QStringLiteral(" \n ") + QString(39, u'a') + QStringLiteral("\n ") << false;
        // 60 blanks would pass the minimum of 40 if they counted; trimmed, nothing is left.
        QTest::newRow("only blanks count 0") << QString(60, u' ') << false;
        QTest::newRow("an emoji with its modifier is one character") << QString(38, u'a') + QStringLiteral("👍🏽x") << true;
    }

    void statusLimitsDecideTheSendButton()
    {
        QFETCH(QString, text);
        QFETCH(bool, sendable);
        server.script->status = wishStatusOf(openWish(40, 2000, 3));
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        QCOMPARE(vm.loading(), false);
        QCOMPARE(vm.canSend(text), sendable);
    }

    // A status that names no maximum keeps the defaults rather than cutting every keystroke.
    void missingMaximumKeepsTheDefault_data()
    {
        QTest::addColumn<QVariantMap>("wish");
        QVariantMap missing = openWish();
        missing.remove(QStringLiteral("maxChars"));
        QTest::newRow("no maxChars") << missing;
        // A maximum of 0 or below is treated like a missing one, so the default of 1500 stays.
        QTest::newRow("maxChars 0") << openWish(40, 0);
        QTest::newRow("maxChars negative") << openWish(40, -5);
    }

    void missingMaximumKeepsTheDefault()
    {
        QFETCH(QVariantMap, wish);
        server.script->status = wishStatusOf(wish);
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        QCOMPARE(vm.maxChars(), 1500);
    }

    void closedFormNotice_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<QString>("notice");
        QVariantMap used = openWish();
        used.insert(QStringLiteral("available"), false);
        // The copy is taken after the wish was marked unavailable and before the date is added.
        // Both maps therefore describe a used week, and only this one names the next attempt.
        QVariantMap usedWithDate = used;
        usedWithDate.insert(QStringLiteral("nextAt"), wishNoon(2026, 12, 21));
        QTest::newRow("week used: the next date")
            << wishStatusOf(usedWithDate) << QStringLiteral("Diese Woche hast du deinen Versuch genutzt. Nächster Versuch: ab 21.12.2026");
        QTest::newRow("week used without a date: no 1 January 1970")
            << wishStatusOf(used) << QStringLiteral("Diese Woche hast du deinen Versuch genutzt.");
        // The notice about the assistant goes before the one about the week: the date is there,
        // but it is not shown.
        QTest::newRow("assistant off")
            << wishStatusOf(usedWithDate, false)
            << QStringLiteral("Diese Funktion ist noch nicht verfügbar. Sie startet mit einem der nächsten Updates.");
        // An open form has no notice, even when the outer flag says that the assistant is off.
        QTest::newRow("open form, whatever the assistant says") << wishStatusOf(openWish(), false) << QString();
    }

    void closedFormNotice()
    {
        QFETCH(QVariantMap, status);
        QFETCH(QString, notice);
        server.script->status = status;
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        QCOMPARE(vm.notice(), notice);
    }

    void serverStatusDecidesTheRounds()
    {
        // The test plays three submissions in a row on one view model: a suggestion, a reply to
        // the question it raised, and a reply that ends the exchange.
        server.script->status = wishStatusOf(openWish());
        AiWishViewModel vm;
        awaitTask(vm.refresh());

        // The server asks back; its status then carries the same question.
        server.script->answers = {askingBack(QStringLiteral("Wo genau?"), 0, 3)};
        // The view model reads the status again after a submission, so the new status has to be in
        // place before submit is called, together with the answer.
        server.script->status = wishStatusOf(wishWithQuestion(QStringLiteral("Wo genau?"), 0, 3));
        awaitTask(vm.submit(QStringLiteral("  Eine Karte der Ladesäulen mit Filter nach Steckertyp wäre toll.\n")));
        QCOMPARE(vm.body(), QStringLiteral("answer"));
        QCOMPARE(vm.followUpText(), QStringLiteral("Wo genau?"));
        QCOMPARE(vm.roundText(), QStringLiteral("Nachricht 1 von 3"));
        // The first submission is not a follow-up, as no question was open when it was sent. The
        // next one is, and its flag has to be true.
        QCOMPARE(submissions().last().data.value(QStringLiteral("followUp")).toBool(), false);
        // The blanks and the line break around the text are removed before it is sent.
        QCOMPARE(submissions().last().data.value(QStringLiteral("text")).toString(),
                 QStringLiteral("Eine Karte der Ladesäulen mit Filter nach Steckertyp wäre toll."));

        // The answer's round says 1, but the status read afterwards says 2: the status wins.
        server.script->answers = {askingBack(QStringLiteral("Warum?"), 1, 3)};
        // Question, round and maximum all differ from the answer's, so each is seen to come from
        // the status: round 2 of 4 reads "Nachricht 3 von 4", where the answer would have given
        // "Nachricht 2 von 3".
        server.script->status = wishStatusOf(wishWithQuestion(QStringLiteral("Wozu?"), 2, 4));
        awaitTask(vm.submit(QStringLiteral("Im Kartenbereich")));
        QCOMPARE(submissions().last().data.value(QStringLiteral("followUp")).toBool(), true);
        QCOMPARE(vm.followUpText(), QStringLiteral("Wozu?"));
        QCOMPARE(vm.roundText(), QStringLiteral("Nachricht 3 von 4"));

        // The final answer replaces the exchange for the rest of the screen's life.
        server.script->answers = {finalAnswer(true, QStringLiteral("Danke!"), wishNoon(2026, 12, 21))};
        QVariantMap used = openWish();
        used.insert(QStringLiteral("available"), false);
        // This status alone would lead back to the closed form, but the result of the final answer
        // stays on the screen.
        server.script->status = wishStatusOf(used);
        awaitTask(vm.submit(QStringLiteral("Damit ich schneller lade")));
        QCOMPARE(vm.body(), QStringLiteral("result"));
        // The title follows the pending flag: true gives this one, false the plainer thanks that
        // finalAnswerWithoutReviewOrDate expects.
        QCOMPARE(vm.resultTitle(), QStringLiteral("Danke – das klingt hilfreich!"));
        QCOMPARE(vm.resultReply(), QStringLiteral("Danke!"));
        QCOMPARE(vm.resultNextAttempt(), QStringLiteral("Nächster Versuch: ab 21.12.2026"));
        QCOMPARE(vm.roundText(), QString());
    }

    void statusWithoutQuestionEndsTheAnswerBody()
    {
        server.script->status = wishStatusOf(wishWithQuestion(QStringLiteral("Wo genau?"), 1, 3));
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        QCOMPARE(vm.body(), QStringLiteral("answer"));
        QCOMPARE(vm.roundText(), QStringLiteral("Nachricht 2 von 3"));

        server.script->failure = BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition, QStringLiteral("Keine Rückfrage offen."));
        QVariantMap used = openWish();
        used.insert(QStringLiteral("available"), false);
        // The status is read again after a failed submission too. It no longer carries a question,
        // so the view goes back to the form, which is closed, while the error stays visible.
        server.script->status = wishStatusOf(used);
        awaitTask(vm.submit(QStringLiteral("Antwort")));
        QCOMPARE(vm.errorText(), QStringLiteral("Keine Rückfrage offen."));
        QCOMPARE(vm.body(), QStringLiteral("form"));
        QCOMPARE(vm.hasStatus(), true);
        QCOMPARE(vm.wishAvailable(), false);
    }

    void finalAnswerWithoutReviewOrDate()
    {
        server.script->status = wishStatusOf(openWish());
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        // With no date in the answer, the line about the next attempt has to be empty and must not
        // show a date made from 0.
        server.script->answers = {finalAnswer(false, QString(), std::nullopt)};
        awaitTask(vm.submit(QString(60, u'a')));
        QCOMPARE(vm.resultTitle(), QStringLiteral("Danke für deine Nachricht!"));
        QCOMPARE(vm.resultPending(), false);
        QCOMPARE(vm.resultNextAttempt(), QString());
    }

    void secondSubmissionWhileSendingDoesNothing()
    {
        server.script->status = wishStatusOf(openWish());
        // The held reply keeps the first submission running while the second one is tried.
        server.script->hold = true;
        server.script->answers = {finalAnswer(true, QString(), std::nullopt)};
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        TaskProbe<void> first(vm.submit(QString(60, u'a')));
        QTRY_COMPARE(submissions().size(), 1);
        QCOMPARE(vm.sending(), true);
        // The second submission has a different text, so it is refused because one is running, not
        // because it repeats the first. It finishes at once, and the count of one call at the end
        // shows that it was not queued.
        TaskProbe<void> second(vm.submit(QString(60, u'b')));
        QVERIFY(second.isDone());
        p.clock->advance(1000);
        QVERIFY(first.waitDone());
        QCOMPARE(submissions().size(), 1);
        QCOMPARE(vm.sending(), false);
    }

    void failedSubmissionKeepsScreenshotsAndShowsTheReason()
    {
        server.script->status = wishStatusOf(openWish());
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        vm.addImages({wishTestPicture(QSize(40, 30))});
        // The reason in the details decides the text: WEEK_USED gives the app's own German
        // sentence, and the server's message "used" is not shown.
        server.script->failure = BackendError(ErrorDomain::functions, BackendCode::ResourceExhausted, QStringLiteral("used"),
                                              {{QStringLiteral("reason"), QStringLiteral("WEEK_USED")}});
        // Counting before the submission makes the later comparison exact: the failed submission
        // causes one more status read, no more and no fewer.
        const int statusReads = int(p.functions->callsTo(QStringLiteral("aiStatus")).size());
        awaitTask(vm.submit(QString(60, u'a')));
        QCOMPARE(vm.errorText(), QStringLiteral("Diese Woche hast du deinen Versuch schon genutzt."));
        // The screenshot was sent along, but it stays in the form after the failure, so the rider
        // need not pick it again.
        QCOMPARE(vm.imageCount(), 1);
        QCOMPARE(submissions().last().data.value(QStringLiteral("images")).toList().size(), 1);
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiStatus")).size(), statusReads + 1);
    }

    void screenshotsAreCappedAndUnreadableOnesRefused()
    {
        server.script->status = wishStatusOf(openWish(40, 2000, 2));
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        // With room for two, the 10-pixel picture is taken, the unreadable data is refused without
        // using up a place, the 20-pixel picture takes the second place, and the 30-pixel one no
        // longer fits.
        vm.addImages({wishTestPicture(QSize(10, 10)), QByteArrayLiteral("no picture"), wishTestPicture(QSize(20, 10)), wishTestPicture(QSize(30, 10))});
        QCOMPARE(vm.errorText(), QStringLiteral("Ein Bild konnte nicht gelesen werden."));
        // The comparison is by bytes, so the pictures must be kept as they were handed in and in
        // the order they came.
        QCOMPARE(vm.images(), (QList<QByteArray>{wishTestPicture(QSize(10, 10)), wishTestPicture(QSize(20, 10))}));
        QCOMPARE(vm.imagesLeft(), 0);
        QCOMPARE(vm.thumbnail(1).isNull(), false);
        vm.removeImage(0);
        QCOMPARE(vm.images(), QList<QByteArray>{wishTestPicture(QSize(20, 10))});
        QCOMPARE(vm.imagesLeft(), 1);
        // An index past the end is ignored, and the one remaining picture stays.
        vm.removeImage(5);
        QCOMPARE(vm.imageCount(), 1);
    }

    void failedFirstReadKeepsTheWaitingForm()
    {
        // This failure concerns the status read, whereas the other tests set the one that a
        // submission runs into.
        server.script->statusFailure = BackendError(ErrorDomain::functions, BackendCode::Unavailable, QString());
        AiWishViewModel vm;
        awaitTask(vm.refresh());
        // Loading ends even though the read failed; hasStatus tells this state apart from a form
        // whose status has arrived.
        QCOMPARE(vm.loading(), false);
        QCOMPARE(vm.hasStatus(), false);
        QCOMPARE(vm.errorText(), QStringLiteral("Das hat nicht geklappt. Bitte versuche es erneut."));
        QCOMPARE(vm.maxChars(), 1500);
        // Setting an empty text clears the error itself, not just the words shown for it.
        vm.setErrorText(QString());
        QCOMPARE(vm.error(), std::nullopt);
    }
};

QUILLMERE_TEST_MAIN(AiWishViewModelTest)

#include "AiWishViewModelTest.moc"
