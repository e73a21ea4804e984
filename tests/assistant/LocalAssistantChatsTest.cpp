// The embedded backend's assistant chats: answers retrieved from the knowledge base for the rider's
// active vehicle, the limits the server enforces, and chats that only their owner reaches.
#include "TestRunner.h"

#include "client/AiApiError.h"
#include "client/AiImageEncoder.h"
#include "client/AiRepository.h"
#include "localserver/LocalAssistantFunctions.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// The brake questions below must find this entry. Its title, its code E15 and both solution steps
// are quoted word for word in the assertions, so a change here has to be carried into them.
QVariantMap brakeEntry()
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), QStringLiteral("Voltaro")},
            {QStringLiteral("model"), QStringLiteral("V1")},
            {QStringLiteral("errorCode"), QStringLiteral("E15")},
            {QStringLiteral("title"), QStringLiteral("Bremshebel-Sensor hängt")},
            {QStringLiteral("description"), QStringLiteral("Der Bremssensor meldet eine gezogene Bremse.")},
            {QStringLiteral("solutionSteps"), QVariantList{QStringLiteral("Bremshebel mehrmals ziehen."), QStringLiteral("Stecker prüfen.")}}};
}

// The competing entry: it must stay out of the brake answer and be the hit for the question about
// the dark display. It has no "model" key, so it also covers an entry that names only a brand.
QVariantMap displayEntry()
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_BIKE")},
            {QStringLiteral("brand"), QStringLiteral("Kettwerk")},
            {QStringLiteral("errorCode"), QStringLiteral("D2")},
            {QStringLiteral("title"), QStringLiteral("Display bleibt dunkel")},
            {QStringLiteral("description"), QStringLiteral("Das Display bekommt keinen Strom vom Akku.")},
            {QStringLiteral("solutionSteps"), QVariantList{QStringLiteral("Akku neu einsetzen.")}}};
}

// The category is E_SCOOTER whatever the brand, so two garage vehicles differ only in brand, model
// and the isSelected flag that marks the active one.
QVariantMap vehicle(const QString &brand, const QString &model, bool selected)
{
    return {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("isSelected"), selected}};
}

// Draws a small picture, saves it as PNG in memory and lets the client's own encoder turn it into
// the text a request carries, so the server's image check sees what the app would send. If
// encoding fails, the result is an empty text, not an exception.
QString jpegText()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return AiImageEncoder::encode(png).value_or(QString());
}

// Leaves the "chatId" key out when no id is given, which is how a message opens a new chat. The
// "images" key is present in either case, as an empty list when `images` is 0.
QVariantMap sendRequest(const QString &text, const QString &chatId = {}, int images = 0)
{
    QVariantList list;
    for (int i = 0; i < images; ++i)
        list.append(jpegText());
    QVariantMap request{{QStringLiteral("text"), text}, {QStringLiteral("images"), list}};
    if (!chatId.isEmpty())
        request.insert(QStringLiteral("chatId"), chatId);
    return request;
}

// The one-field request that aiChatGet, aiChatDelete and aiChatContinue share.
QVariantMap chatRequest(const QString &chatId)
{
    return {{QStringLiteral("chatId"), chatId}};
}

} // namespace

// Each test calls install() itself, because the limits differ from test to test, and then
// signIn(), because the functions refuse a caller without an account. Raw payloads and refusals
// are read through call() and refusal(); AiRepository::shared() is used where the client's parsed
// view of the same server matters.
class LocalAssistantChatsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test, so its database, accounts, functions and clock carry
    // nothing over from the test before.
    TestPlatform p;

    // Creating an account also makes it the current one, which is why the uid can be read right
    // after. Calling this again with another address therefore switches the rider for the calls
    // that follow.
    QString signIn(const QString &email)
    {
        awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123")));
        return p.auth->currentAccount()->uid;
    }

    // Tests of a limit pass a copy with one field changed, the others take the defaults. What the
    // functions should find in place, such as the app language, can be set before this call.
    void install(LocalAssistantLimits limits = {})
    {
        registerLocalAssistantFunctions(*p.functions, *p.database, *p.clock, limits);
    }

    // For calls that are expected to succeed: awaitTask throws the error of a failed one, which
    // ends the test. Expected failures go through refusal() instead.
    QVariantMap call(const QString &name, const QVariantMap &request)
    {
        return awaitTask(p.functions->call(name, request)).toMap();
    }

    // The refusal's reason (its code in brackets when it has none); empty when the call succeeded.
    QString refusal(const QString &name, const QVariantMap &request)
    {
        // The probe waits for the call and keeps its error without throwing, so that success and
        // failure can both be turned into a text to compare.
        TaskProbe<QVariant> probe(p.functions->call(name, request));
        if (!probe.waitDone() || !probe.failed())
            return {};
        // The stored error has to be thrown again to get at its type. Only BackendError is caught;
        // anything else leaves the helper and fails the test.
        try {
            std::rethrow_exception(probe.error());
        } catch (const BackendError &error) {
            const QString reason = error.details().value(QStringLiteral("reason")).toString();
            // An error with the reason TOO_LONG gives "TOO_LONG"; one with code 3 and no reason
            // gives "[3]".
            return reason.isEmpty() ? QStringLiteral("[%1]").arg(error.code()) : reason;
        }
    }

private Q_SLOTS:
    // The platform must be installed before the entries are written, since it brings the database
    // they go into. They are written straight into the database, before any account exists.
    void init()
    {
        p = TestPlatform::install();
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("brake")), brakeEntry()));
        awaitTask(p.database->set(DocumentPath(QStringLiteral("repairEntries"), QStringLiteral("display")), displayEntry()));
    }

    // The wish fields are part of the same status, although only the assistant functions are
    // registered here. With no suggestion sent yet, there is neither an open follow-up nor a time
    // for the next one.
    void statusReportsTheLimitsAndTheWeeklySuggestion()
    {
        install();
        signIn(QStringLiteral("mara@example.com"));
        const AiStatus status = awaitTask(AiRepository::shared().status());
        QVERIFY(status.available);
        QCOMPARE(status.chatTokenLimit, 4000);
        QCOMPARE(status.messageMaxChars, 1500);
        // Compared with the default limits, so a new default passes here, while the numbers
        // written out around it have to be changed by hand.
        QCOMPARE(status.messagesLeftToday, LocalAssistantLimits().messagesPerDay);
        QCOMPARE(status.imagesLeft, 3);
        QCOMPARE(status.maxImagesPerMessage, 3);
        QVERIFY(status.wishAvailable);
        QCOMPARE(status.wishMinChars, 60);
        QCOMPARE(status.wishMaxChars, 1500);
        QCOMPARE(status.wishMaxImages, 2);
        QVERIFY(!status.wishFollowUp);
        QVERIFY(!status.wishNextAt);
    }

    void answerComesFromTheBestEntryForTheActiveVehicle()
    {
        install();
        const QString uid = signIn(QStringLiteral("mara@example.com"));
        const CollectionPath garage = DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage"));
        // The selected vehicle is stored second, so an answer that took the first one in the
        // garage would name the Kettwerk K2 and fail below.
        awaitTask(p.database->set(garage.document(QStringLiteral("a")), vehicle(QStringLiteral("Kettwerk"), QStringLiteral("K2"), false)));
        awaitTask(p.database->set(garage.document(QStringLiteral("b")), vehicle(QStringLiteral("Voltaro"), QStringLiteral("V1"), true)));

        const QVariantMap answer = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Meine Bremse blockiert, der Bremssensor spinnt")));
        const QString reply = answer.value(QStringLiteral("reply")).toString();
        QVERIFY2(reply.contains(QStringLiteral("Voltaro V1")), qPrintable(reply));
        QVERIFY(reply.contains(QStringLiteral("„Bremshebel-Sensor hängt“")));
        // The steps are numbered from 1 in the order they are stored, one to a line.
        QVERIFY(reply.contains(QStringLiteral("1. Bremshebel mehrmals ziehen.\n2. Stecker prüfen.")));
        QVERIFY(!reply.contains(QStringLiteral("Display bleibt dunkel")));
        const QString chatId = answer.value(QStringLiteral("chatId")).toString();
        QVERIFY(!chatId.isEmpty());
        QVERIFY(answer.value(QStringLiteral("tokens")).toLongLong() > 0);
        QCOMPARE(answer.value(QStringLiteral("tokenLimit")).toLongLong(), 4000);
        QCOMPARE(answer.value(QStringLiteral("closed")), QVariant(false));

        // Reads the chat back through the client: one exchange leaves two messages, the rider's
        // first and the reply second, and the token count equals the one the send call returned.
        const AiChatDetail detail = awaitTask(AiRepository::shared().chat(chatId));
        QCOMPARE(detail.messages.size(), 2);
        QCOMPARE(detail.messages.at(0).role, QStringLiteral("user"));
        QCOMPARE(detail.messages.at(1).text, reply);
        QCOMPARE(detail.tokens, answer.value(QStringLiteral("tokens")).toLongLong());

        // Same chat, now in English: the sentence around the hit changes language, while the
        // entry's title stays in the German it is stored in.
        const QString english = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("The display stays dark, is the battery dead?"), chatId))
                                    .value(QStringLiteral("reply")).toString();
        QVERIFY2(english.contains(QStringLiteral("The best match is \"Display bleibt dunkel\"")), qPrintable(english));
        // No entry mentions a saddle. The two hits earlier in this chat must not leak into the
        // answer to this question.
        const QString nothing = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Wie pflege ich den Sattel?"), chatId))
                                    .value(QStringLiteral("reply")).toString();
        QVERIFY(nothing.contains(QStringLiteral("keinen passenden Eintrag")));
    }

    // No garage is stored, so the code alone has to lead to the entry. Case does not matter (e15
    // finds E15), but the code has to match as a whole: E1 is only the beginning of E15 and finds
    // nothing.
    void aNamedErrorCodeFindsItsEntry()
    {
        install();
        signIn(QStringLiteral("mara@example.com"));
        const QString reply = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Was heißt e15?"))).value(QStringLiteral("reply")).toString();
        QVERIFY2(reply.contains(QStringLiteral("„Bremshebel-Sensor hängt“")), qPrintable(reply));
        const QString none = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Was heißt E1?"))).value(QStringLiteral("reply")).toString();
        QVERIFY(none.contains(QStringLiteral("keinen passenden Eintrag")));
    }

    // A question that shows no language of its own is answered in the app's.
    void theAnswersLanguageFollowsTheQuestionThenTheApp_data()
    {
        QTest::addColumn<QString>("appLanguage");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a bare code in the German app") << "de" << "E15?" << "Am besten passt";
        QTest::newRow("a bare code in the English app") << "en" << "E15?" << "The best match is";
        QTest::newRow("English in the German app") << "de" << "What does e15 mean?" << "The best match is";
        QTest::newRow("German in the English app") << "en" << "Was heißt e15?" << "Am besten passt";
    }

    void theAnswersLanguageFollowsTheQuestionThenTheApp()
    {
        QFETCH(QString, appLanguage);
        QFETCH(QString, question);
        QFETCH(QString, expected);
        // The language is set before the question is sent, because a bare "E15?" leaves the app's
        // language as the only thing to go by.
        p.setLanguage(appLanguage);
        install();
        signIn(QStringLiteral("mara@example.com"));
        const QString reply = call(QStringLiteral("aiChatSend"), sendRequest(question)).value(QStringLiteral("reply")).toString();
        QVERIFY2(reply.contains(expected), qPrintable(reply));
    }

    // An empty reason stands for a message that is accepted. The rows sit on both sides of each
    // limit: 1500 and 1501 characters, three and four images.
    void messagesAreCheckedBeforeAnythingIsCounted_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<QString>("reason");
        QTest::newRow("only blanks are too short") << sendRequest(QStringLiteral(" \n ")) << QStringLiteral("TOO_SHORT");
        QTest::newRow("1500 characters pass") << sendRequest(QString(1500, QLatin1Char('a'))) << QString();
        QTest::newRow("1501 characters are too long") << sendRequest(QString(1501, QLatin1Char('a'))) << QStringLiteral("TOO_LONG");
        QTest::newRow("three images pass") << sendRequest(QStringLiteral("Was ist das?"), {}, 3) << QString();
        QTest::newRow("four images are too many") << sendRequest(QStringLiteral("Was ist das?"), {}, 4) << QStringLiteral("TOO_MANY_IMAGES");
        QVariantMap notJpeg = sendRequest(QStringLiteral("Was ist das?"));
        notJpeg.insert(QStringLiteral("images"), QVariantList{QStringLiteral("aGFsbG8=")});
        QTest::newRow("an image that is no JPEG") << notJpeg << QStringLiteral("[3]");
        // The first three bytes are how a JPEG begins, so the size and not the format is what gets
        // refused. The length is 3 + (limit - 2) = limit + 1; with a limit of 100 that would be 3
        // + 98 = 101 bytes, one too many.
        QByteArray oversized("\xFF\xD8\xFF");
        oversized.append(QByteArray(int(LocalAssistantLimits().maxImageBytes) - 2, '\0'));
        QVariantMap tooLarge = sendRequest(QStringLiteral("Was ist das?"));
        tooLarge.insert(QStringLiteral("images"), QVariantList{QString::fromLatin1(oversized.toBase64())});
        QTest::newRow("an image over the byte limit") << tooLarge << QStringLiteral("[3]");
        QTest::newRow("a chat id with a slash") << sendRequest(QStringLiteral("Hallo"), QStringLiteral("a/b")) << QStringLiteral("[3]");
    }

    void messagesAreCheckedBeforeAnythingIsCounted()
    {
        QFETCH(QVariantMap, request);
        QFETCH(QString, reason);
        install();
        signIn(QStringLiteral("mara@example.com"));
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), request), reason);
        const AiStatus status = awaitTask(AiRepository::shared().status());
        // An accepted message uses up one of the day's messages; a refused one leaves the full
        // number.
        QCOMPARE(status.messagesLeftToday, LocalAssistantLimits().messagesPerDay - (reason.isEmpty() ? 1 : 0));
    }

    void aFullChatTakesNoMoreAndContinuesInANewOne()
    {
        LocalAssistantLimits limits;
        // Small enough that a single short question and its answer fill the chat.
        limits.chatTokenLimit = 60;
        install(limits);
        signIn(QStringLiteral("mara@example.com"));
        const QVariantMap first = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Bremssensor spinnt")));
        const QString chatId = first.value(QStringLiteral("chatId")).toString();
        // The message that reaches the limit is still answered; the chat closes behind it, and
        // only the next message gets CHAT_FULL.
        QCOMPARE(first.value(QStringLiteral("closed")), QVariant(true));
        QVERIFY(first.value(QStringLiteral("tokens")).toLongLong() >= 60);
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Und jetzt?"), chatId)), QStringLiteral("CHAT_FULL"));

        const QString next = call(QStringLiteral("aiChatContinue"), chatRequest(chatId)).value(QStringLiteral("chatId")).toString();
        QVERIFY(!next.isEmpty() && next != chatId);
        const AiChatDetail detail = awaitTask(AiRepository::shared().chat(next));
        QVERIFY(!detail.closed);
        QCOMPARE(detail.tokenLimit, 60);
        // The carried-over text counts towards the new chat's tokens. It has to stay below the
        // limit, or the continuation would be full before the rider writes anything.
        QVERIFY(detail.tokens > 0 && detail.tokens < 60);
        // The new chat starts with a single message that holds the earlier exchange, recognisable
        // by the first question's words.
        QCOMPARE(detail.messages.size(), 1);
        QVERIFY(detail.messages.first().text.contains(QStringLiteral("Bremssensor spinnt")));
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Und jetzt?"), next)), QString());
    }

    void dailyMessagesRunOutUntilTheNextDay()
    {
        LocalAssistantLimits limits;
        limits.messagesPerDay = 2;
        install(limits);
        signIn(QStringLiteral("mara@example.com"));
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("eins"))), QString());
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("zwei"))), QString());
        QCOMPARE(awaitTask(AiRepository::shared().status()).messagesLeftToday, 0);
        // Sent through the client this time, to check that the server's refusal arrives as an
        // AiApiError with its reason and reset time.
        TaskProbe<AiReply> refused(AiRepository::shared().send(std::nullopt, QStringLiteral("drei"), {}));
        QVERIFY(refused.waitDone() && refused.failed());
        try {
            std::rethrow_exception(refused.error());
        } catch (const AiApiError &error) {
            QCOMPARE(error.reason(), QStringLiteral("DAILY"));
            // 1767225600000 is 2026-01-01 00:00 UTC, so the expected reset is 24 hours later,
            // 2026-01-02 00:00 UTC.
            QCOMPARE(error.resetAt(), std::optional<double>(1767225600000 + 24 * 3600 * 1000));
        }
        p.clock->advance(24 * 3600 * 1000);
        QCOMPARE(awaitTask(AiRepository::shared().status()).messagesLeftToday, 2);
    }

    void imagesRunOutForTheirWindow()
    {
        install();
        signIn(QStringLiteral("mara@example.com"));
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Was ist das?"), {}, 2)), QString());
        QCOMPARE(awaitTask(AiRepository::shared().status()).imagesLeft, 1);
        // One image is left and two are asked for. The message is refused as a whole; it is not
        // sent with fewer images.
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Und das?"), {}, 2)), QStringLiteral("IMAGES"));
        // Moves by exactly the window's length: at that moment the images are already available
        // again.
        p.clock->advance(LocalAssistantLimits().imageWindowMs);
        QCOMPARE(awaitTask(AiRepository::shared().status()).imagesLeft, 3);
    }

    void chatsReachOnlyTheirOwner()
    {
        install();
        // The rules go onto the database that the app itself uses. The cast is to a reference, so
        // a platform with another kind of database throws std::bad_cast here and does not run the
        // test without rules.
        registerLocalAssistantRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database));
        signIn(QStringLiteral("other@example.com"));
        const QString theirs = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Bremse"))).value(QStringLiteral("chatId")).toString();
        signIn(QStringLiteral("mara@example.com"));
        const QString older = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Erster Chat"))).value(QStringLiteral("chatId")).toString();
        // Sets the two chats apart in time, so that the newest-first order checked below does not
        // depend on a tie.
        p.clock->advance(1000);
        const QString newer = call(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Zweiter Chat"))).value(QStringLiteral("chatId")).toString();

        // Another rider's chat is answered like one that does not exist, as the deleted chat
        // further down shows, so the reply does not give away that the id is in use.
        const QString notFound = QStringLiteral("[%1]").arg(int(BackendCode::NotFound));
        QCOMPARE(refusal(QStringLiteral("aiChatGet"), chatRequest(theirs)), notFound);
        QCOMPARE(refusal(QStringLiteral("aiChatDelete"), chatRequest(theirs)), notFound);
        QCOMPARE(refusal(QStringLiteral("aiChatContinue"), chatRequest(theirs)), notFound);
        QCOMPARE(refusal(QStringLiteral("aiChatSend"), sendRequest(QStringLiteral("Hallo"), theirs)), notFound);
        // Goes past the functions and reads the document directly, which the rules have to refuse.
        TaskProbe<DocumentSnapshot> direct(Platform::current().backend().database->getDocument(DocumentPath(QStringLiteral("aiChats"), theirs)));
        QVERIFY(direct.waitDone() && direct.failed());

        QList<AiChatSummary> chats = awaitTask(AiRepository::shared().chats());
        // Three chats exist on the server; the other rider's is missing from the list.
        QCOMPARE(chats.size(), 2);
        QCOMPARE(chats.at(0).id, newer);
        QCOMPARE(chats.at(0).title, QStringLiteral("Zweiter Chat"));
        QCOMPARE(chats.at(1).id, older);
        awaitTask(AiRepository::shared().deleteChat(older));
        chats = awaitTask(AiRepository::shared().chats());
        QCOMPARE(chats.size(), 1);
        QCOMPARE(refusal(QStringLiteral("aiChatGet"), chatRequest(older)), notFound);

        // Without an account even the calls that name no chat are refused, and with a different
        // code from the one for a foreign chat.
        p.auth->signOut();
        QCOMPARE(refusal(QStringLiteral("aiChatList"), {}), QStringLiteral("[%1]").arg(int(BackendCode::Unauthenticated)));
        QCOMPARE(refusal(QStringLiteral("aiStatus"), {}), QStringLiteral("[%1]").arg(int(BackendCode::Unauthenticated)));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file,
// and it has to come after that class.
QUILLMERE_TEST_MAIN(LocalAssistantChatsTest)

#include "LocalAssistantChatsTest.moc"
