// The chat state: sending with photos, retries after failures, the limits of photos and drafts, a
// new chat, the continuation of a full chat, the history and deletions, against scripted server
// functions.
#include "TestRunner.h"

#include "chat/AiChatViewModel.h"

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Drives one AiChatViewModel through its public calls, with each server function replaced by a
// handler that answers at once, answers after this delay, or refuses. Delayed answers wait on the
// test clock, so a test can look at the state in the middle of a call and then advance the clock
// to let it end. Checks read the view model's properties and list models as well as the calls
// recorded by the platform's functions. The token limits differ by source, 6000 in most statuses,
// 3000 in replies and 5000 in chat details, so a check can tell which source won.
constexpr qint64 serverDelayMs = 1000;

// Encodes a real PNG in memory, because addImages refuses bytes it cannot read as an image. The
// colour gives the photos of one test different content.
QByteArray chatPhoto(const QColor &colour = Qt::darkCyan)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes into png through the pointer and has to be open before the image is saved
    // to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An invalid QVariant for messageMaxChars leaves the key out altogether, which is how the draft
// limit tests produce a status without that value.
QVariantMap statusAnswer(qint64 tokenLimit, qint64 maxImages, QVariant messageMaxChars = qint64(1500))
{
    QVariantMap answer{{QStringLiteral("available"), true},
                       {QStringLiteral("chatTokenLimit"), tokenLimit},
                       {QStringLiteral("messagesLeftToday"), qint64(20)},
                       {QStringLiteral("imagesLeft"), qint64(3)},
                       {QStringLiteral("maxImagesPerMessage"), maxImages}};
    if (messageMaxChars.isValid())
        answer.insert(QStringLiteral("messageMaxChars"), messageMaxChars);
    return answer;
}

// The limit of 3000 is fixed here. A test that needs another one overwrites the key in the
// returned map.
QVariantMap replyAnswer(const QString &chatId, const QString &reply, qint64 tokens, bool closed = false)
{
    return {{QStringLiteral("chatId"), chatId},
            {QStringLiteral("reply"), reply},
            {QStringLiteral("tokens"), tokens},
            {QStringLiteral("tokenLimit"), qint64(3000)},
            {QStringLiteral("closed"), closed}};
}

// Roles alternate and begin with the user: three messages give user, assistant, user, with the
// texts "Nachricht 0" to "Nachricht 2".
QVariantMap detailAnswer(const QString &id, qint64 tokens, bool closed, int messages)
{
    QVariantList list;
    for (int i = 0; i < messages; ++i)
        list.append(QVariantMap{{QStringLiteral("role"), i % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                                {QStringLiteral("text"), QStringLiteral("Nachricht %1").arg(i)}});
    return {{QStringLiteral("id"), id},
            {QStringLiteral("closed"), closed},
            {QStringLiteral("tokens"), tokens},
            {QStringLiteral("tokenLimit"), qint64(5000)},
            {QStringLiteral("messages"), list}};
}

// A function of its own so that the answer is a parameter and lives in the coroutine's frame. Had
// the handler lambda been the coroutine, its captures would live in the lambda and be lost if the
// handler were replaced during the sleep.
QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 delayMs, QVariant answer)
{
    co_await clock->sleep(delayMs);
    co_return answer;
}

// Answers `name` after serverDelayMs of the test clock.
void answerLater(TestPlatform &p, const QString &name, const QVariant &answer)
{
    // The handler captures the clock pointer by value and so holds no reference to the platform
    // object.
    Clock *clock = p.clock;
    p.functions->setHandler(name, LocalFunctions::Handler([clock, answer](QVariantMap, CallContext) {
                                return answerAfter(clock, serverDelayMs, answer);
                            }));
}

// Answers without touching the clock, so awaitTask can run the whole call without an advance.
// Setting a handler again for the same name replaces the earlier answer, which the tests use to
// change the server's behaviour midway.
void answerNow(TestPlatform &p, const QString &name, const QVariant &answer)
{
    p.functions->setHandler(name, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
}

// The reason travels in the error's details, apart from the message. The tests show both uses:
// "DAILY" and "RATE" become sentences of the view model's own, while "ERROR" leaves the message
// "nein" as the shown error.
void refuseWith(TestPlatform &p, const QString &name, const QString &reason)
{
    p.functions->setHandler(name, LocalFunctions::PlainHandler([reason](const QVariantMap &, const CallContext &) -> QVariant {
                                throw BackendError(ErrorDomain::functions, BackendCode::FailedPrecondition,
                                                   QStringLiteral("nein"), {{QStringLiteral("reason"), reason}});
                            }));
}

// Gives each message as "role:text", so one list comparison covers order, sender and wording. The
// const_cast is there because messagesModel() cannot be called on a const view model; nothing is
// changed through it.
QStringList shownTexts(const AiChatViewModel &vm)
{
    QStringList texts;
    for (const AiMessage &message : const_cast<AiChatViewModel &>(vm).messagesModel()->messages())
        texts.append(message.role + QLatin1Char(':') + message.text);
    return texts;
}

// Keys in display order. They identify a photo even after others are removed, so tests can tell
// which photos stayed and not just how many.
QList<quint64> photoKeys(AiChatViewModel &vm)
{
    QList<quint64> keys;
    for (const AiAttachedPhoto &photo : vm.imagesModel()->photos())
        keys.append(photo.key);
    return keys;
}

} // namespace

// Gives each test a fresh platform and view model. Three model testers watch the list models
// throughout and report a broken row insertion, removal or reset as a test failure, even where the
// test itself checks only counts.
class AiChatViewModelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::unique_ptr<AiChatViewModel> vm;
    std::unique_ptr<QAbstractItemModelTester> messagesTester;
    std::unique_ptr<QAbstractItemModelTester> imagesTester;
    std::unique_ptr<QAbstractItemModelTester> historyTester;

    // The handler stays installed after the call, so the refresh that follows a successful send
    // gets the same status. It also adds one recorded "aiStatus" call, which tests that count
    // those calls must include.
    void loadStatus(qint64 tokenLimit = 6000, qint64 maxImages = 3)
    {
        answerNow(p, QStringLiteral("aiStatus"), statusAnswer(tokenLimit, maxImages));
        awaitTask(vm->refreshStatus());
    }

    // Runs `task` past the server's delay and returns its result.
    bool finish(TaskProbe<bool> &probe)
    {
        // The clock has to move before the wait, as the handler sleeps until the full delay has
        // passed. A task that ends with false gives the same result here as one that does not end.
        p.clock->advance(serverDelayMs);
        return probe.waitDone() && probe.value();
    }

private Q_SLOTS:
    void init()
    {
        // The platform is installed before the view model is built and replaces the one of the
        // previous test, so handlers and recorded calls start afresh.
        p = TestPlatform::install();
        vm = std::make_unique<AiChatViewModel>();
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        messagesTester = std::make_unique<QAbstractItemModelTester>(vm->messagesModel(), mode);
        imagesTester = std::make_unique<QAbstractItemModelTester>(vm->imagesModel(), mode);
        historyTester = std::make_unique<QAbstractItemModelTester>(vm->historyModel(), mode);
    }

    // The testers go before the view model because they watch models that belong to it.
    void cleanup()
    {
        historyTester.reset();
        imagesTester.reset();
        messagesTester.reset();
        vm.reset();
    }

    // Text of nothing but white space is refused before any call or message, and the attached
    // photo stays for the next try.
    void blankTextSendsNothingEvenWithPhotos()
    {
        loadStatus();
        vm->addImages({chatPhoto()});
        QVERIFY(!awaitTask(vm->sendMessage(QStringLiteral("  \n\t "))));
        QCOMPARE(vm->messagesModel()->count(), 0);
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatSend")).isEmpty());
        QCOMPARE(vm->imagesModel()->count(), 1);
    }

    // The shown text keeps the spaces as typed and gets a line with the number of photos, worded
    // in the current language.
    void firstMessageStartsAChatWithItsPhotos_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("  Bremse quietscht \n[2 Bild]");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("  Bremse quietscht \n[2 image]");
    }

    // Follows one send from start to end: the message is on screen before the server answers, the
    // reply follows, and the new chat id is used for the next message.
    void firstMessageStartsAChatWithItsPhotos()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // The view model already exists at this point, so the photo line must follow the language
        // in force when the message is sent.
        p.setLanguage(language);
        loadStatus(6000);
        vm->addImages({chatPhoto(Qt::red), chatPhoto(Qt::blue)});
        answerLater(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Bremse reinigen."), 40));
        QSignalSpy sending(vm.get(), &AiChatViewModel::sendingChanged);

        // The coroutine runs up to its first wait when called, so sending() and the user's message
        // can be checked straight away, before the clock moves.
        TaskProbe<bool> probe(vm->sendMessage(QStringLiteral("  Bremse quietscht ")));
        QVERIFY(vm->sending());
        QCOMPARE(shownTexts(*vm), QStringList{QStringLiteral("user:") + shown});
        QVERIFY(finish(probe));

        const RecordedCall call = p.functions->callsTo(QStringLiteral("aiChatSend")).first();
        // The server gets the trimmed text, unlike the screen.
        QCOMPARE(call.data.value(QStringLiteral("text")), QVariant(QStringLiteral("Bremse quietscht")));
        // A missing chatId is what marks the start of a new chat; the id comes back with the
        // answer.
        QVERIFY(!call.data.contains(QStringLiteral("chatId")));
        QCOMPARE(call.data.value(QStringLiteral("images")).toList().size(), 2);
        QCOMPARE(shownTexts(*vm), (QStringList{QStringLiteral("user:") + shown, QStringLiteral("assistant:Bremse reinigen.")}));
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(vm->tokens(), 40);
        QCOMPARE(vm->tokenLimit(), 6000); // from the status read again after the answer
        QCOMPARE(vm->imagesModel()->count(), 0);
        QVERIFY(!vm->sending());
        // One change to true at the start and one back to false at the end.
        QCOMPARE(sending.count(), 2);
        // The first call came from loadStatus, the second from the refresh after the answer.
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiStatus")).size(), 2);

        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Gern."), 60));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Danke"))));
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatSend")).last().data.value(QStringLiteral("chatId")),
                 QVariant(QStringLiteral("c1")));
    }

    // The refresh after the answer fails here. The send still counts as a success, the reply's
    // limit of 3000 stays in force, the error is shown, and the last good status with its 6000 is
    // kept.
    void tokenLimitStaysTheRepliesWhenTheStatusFails()
    {
        loadStatus(6000);
        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Ok"), 10));
        p.functions->setHandler(QStringLiteral("aiStatus"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                    throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("offline"));
                                }));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Hallo"))));
        QCOMPARE(vm->tokenLimit(), 3000);
        QVERIFY(!vm->error().isEmpty());
        QCOMPARE(vm->status()->chatTokenLimit, 6000);
    }

    // A first successful exchange gives the chat an id, tokens and two messages, so the test can
    // check that the refused second send leaves all of them as they were.
    void aFailedSendTakesTheMessageBackAndKeepsThePhotos()
    {
        loadStatus();
        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Erste Antwort"), 10));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Erste Frage"))));
        vm->addImages({chatPhoto()});
        // Taken after the photo is added and before the failing send: the user's question and the
        // reply to it.
        const QStringList before = shownTexts(*vm);
        refuseWith(p, QStringLiteral("aiChatSend"), QStringLiteral("DAILY"));

        QVERIFY(!awaitTask(vm->sendMessage(QStringLiteral("Zweite Frage"))));
        QCOMPARE(shownTexts(*vm), before);
        QCOMPARE(vm->imagesModel()->count(), 1);
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(vm->tokens(), 10);
        QVERIFY(!vm->sending());
        QCOMPARE(vm->error(), QStringLiteral("Dein Tageslimit ist erreicht. Morgen geht es weiter."));

        // The retry clears the error at its start and keeps its photo until it succeeds.
        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Zweite Antwort"), 20));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Zweite Frage"))));
        QCOMPARE(vm->error(), QString());
        QCOMPARE(vm->imagesModel()->count(), 0);
        // Two messages from the first exchange and two from the retry; a leftover of the failed
        // attempt would make it five.
        QCOMPARE(vm->messagesModel()->count(), 4);
    }

    // While a send is waiting, a second message, a new chat and the history are all ignored, but
    // picking photos still works. When the answer comes, only the photos that went out with the
    // message are removed.
    void whileSendingASecondMessageWaitsAndNewPhotosStay()
    {
        loadStatus();
        vm->addImages({chatPhoto(Qt::red)});
        const QList<quint64> sentKeys = photoKeys(*vm);
        answerLater(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Ok"), 10));
        TaskProbe<bool> first(vm->sendMessage(QStringLiteral("Eins")));

        // Ends without an advance of the clock, since it is turned away before it reaches the
        // server.
        QVERIFY(!awaitTask(vm->sendMessage(QStringLiteral("Zwei"))));
        vm->newChat();
        awaitTask(vm->toggleHistory());
        vm->addImages({chatPhoto(Qt::green)});
        // New photos are added at the end, so the last key belongs to the one picked during the
        // send.
        const quint64 pickedMeanwhile = photoKeys(*vm).last();
        QVERIFY(finish(first));

        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatSend")).size(), 1);
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatList")).isEmpty());
        QVERIFY(!vm->showHistory());
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("c1")));
        // Clearing the whole list after the send would lose the green photo; removing by key keeps
        // it.
        QCOMPARE(photoKeys(*vm), QList<quint64>{pickedMeanwhile});
        QVERIFY(!sentKeys.contains(pickedMeanwhile));
    }

    // The reply closes the chat with 6000 tokens, and the status read afterwards gives a limit of
    // 6000, so the fill is exactly 1. The second message is refused without a call.
    void aFullChatTakesNoMessage()
    {
        loadStatus();
        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Voll"), 6000, true));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Eins"))));
        QVERIFY(vm->closed());
        QVERIFY(!awaitTask(vm->sendMessage(QStringLiteral("Zwei"))));
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatSend")).size(), 1);
        QCOMPARE(vm->tokenFill(), 1.0);
    }

    // Each photo is judged alone, so the good one between two bad ones is kept. The last is cut
    // after 30 bytes, inside the PNG's header chunk, which with the signature before it takes 33.
    // Two bad photos still give one error signal.
    void unreadablePhotosAreRefusedWhenAdded()
    {
        QSignalSpy errors(vm.get(), &AiChatViewModel::errorChanged);
        vm->addImages({QByteArray("kein Bild"), chatPhoto(), chatPhoto().left(30)});
        QCOMPARE(vm->imagesModel()->count(), 1);
        QCOMPARE(vm->error(), QStringLiteral("Ein Bild konnte nicht gelesen werden."));
        QCOMPARE(errors.count(), 1);
        QVERIFY(!vm->imagesModel()->photos().first().thumbnail.isNull());
    }

    // Covers the default of three without a status, limits reached partly or fully by waiting
    // photos, and limits of zero and below. The negative limit is -5 because -1 is taken as the
    // mark for no status.
    void photosStopAtTheLimitPerMessage_data()
    {
        QTest::addColumn<int>("limit"); // -1: no status loaded
        QTest::addColumn<int>("waiting");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("kept");
        QTest::newRow("without a status three are kept") << -1 << 0 << 5 << 3;
        QTest::newRow("two waiting and one new at a limit of 2 drop the new one") << 2 << 2 << 1 << 2;
        QTest::newRow("one waiting and two new at a limit of 2 keep one new") << 2 << 1 << 2 << 2;
        QTest::newRow("a limit of 0 keeps none") << 0 << 0 << 2 << 0;
        QTest::newRow("a negative limit keeps none") << -5 << 0 << 2 << 0;
    }

    void photosStopAtTheLimitPerMessage()
    {
        QFETCH(int, limit);
        QFETCH(int, waiting);
        QFETCH(int, picked);
        QFETCH(int, kept);
        // Added before the status is loaded, so the default of three applies here; with at most
        // two waiting photos none is dropped at this step.
        vm->addImages(QList<QByteArray>(waiting, chatPhoto(Qt::red)));
        const QList<quint64> waitingKeys = photoKeys(*vm);
        if (limit != -1)
            loadStatus(6000, limit);
        vm->addImages(QList<QByteArray>(picked, chatPhoto(Qt::blue)));
        QCOMPARE(vm->imagesModel()->count(), kept);
        // Photos already waiting take precedence over new ones. With one waiting, two picked and a
        // limit of 2, the first key must still be that of the waiting photo.
        QCOMPARE(photoKeys(*vm).mid(0, std::min(waiting, kept)), waitingKeys.mid(0, std::min(waiting, kept)));
        // Photos over the limit are dropped without an error, unlike unreadable ones.
        QCOMPARE(vm->error(), QString());
    }

    // Removal goes by position, while the keys of the photos left do not change. An index past the
    // end, such as 7 with two photos left, does nothing.
    void theSecondOfThreePhotosComesOffAlone()
    {
        vm->addImages({chatPhoto(Qt::red), chatPhoto(Qt::green), chatPhoto(Qt::blue)});
        const QList<quint64> keys = photoKeys(*vm);
        vm->removeImage(1);
        QCOMPARE(photoKeys(*vm), (QList<quint64>{keys.at(0), keys.at(2)}));
        vm->removeImage(7);
        QCOMPARE(vm->imagesModel()->count(), 2);
    }

    // A missing, zero or negative value leaves the limit at 1500, as it would otherwise make every
    // draft too long. A positive one is taken even when it is below the default.
    void draftLimitKeepsItsDefaultWithoutAStatusValue_data()
    {
        QTest::addColumn<QVariant>("messageMaxChars");
        QTest::addColumn<int>("limit");
        QTest::newRow("missing keeps 1500") << QVariant() << 1500;
        QTest::newRow("0 keeps 1500") << QVariant(qint64(0)) << 1500;
        QTest::newRow("negative keeps 1500") << QVariant(qint64(-4)) << 1500;
        QTest::newRow("200 is taken") << QVariant(qint64(200)) << 200;
    }

    void draftLimitKeepsItsDefaultWithoutAStatusValue()
    {
        QFETCH(QVariant, messageMaxChars);
        QFETCH(int, limit);
        // Checked before any status is loaded, so 1500 is the view model's own default and not the
        // server's value.
        QCOMPARE(vm->messageLimit(), 1500);
        answerNow(p, QStringLiteral("aiStatus"), statusAnswer(6000, 3, messageMaxChars));
        awaitTask(vm->refreshStatus());
        QCOMPARE(vm->messageLimit(), limit);
    }

    // Fills each part of the state first, so that every check afterwards sees a real change:
    // history, a closed chat with tokens, a waiting photo and an error.
    void newChatEmptiesTheScreenButKeepsStatusAndHistory()
    {
        loadStatus(6000);
        answerNow(p, QStringLiteral("aiChatList"), QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("old")}}}}});
        awaitTask(vm->toggleHistory());
        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Voll"), 6000, true));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Eins"))));
        vm->addImages({chatPhoto()});
        vm->setError(QStringLiteral("alt"));

        vm->newChat();
        QVERIFY(!vm->chatId());
        QCOMPARE(vm->messagesModel()->count(), 0);
        QCOMPARE(vm->tokens(), 0);
        QVERIFY(!vm->closed());
        QCOMPARE(vm->imagesModel()->count(), 0);
        QVERIFY(!vm->showHistory());
        QCOMPARE(vm->error(), QString());
        QVERIFY(vm->hasStatus());
        // With the chat gone, its limit falls back to that of the status, which newChat keeps.
        QCOMPARE(vm->tokenLimit(), 6000);
        QCOMPARE(vm->historyModel()->count(), 1);
    }

    // Goes through three stages: no full chat, where nothing is called; a refused continuation,
    // which leaves the old chat in place; and a successful one, which moves to the id the server
    // returns.
    void aFullChatContinuesInAnEmptyNewOne()
    {
        loadStatus();
        awaitTask(vm->continueInNewChat());
        QVERIFY(p.functions->callsTo(QStringLiteral("aiChatContinue")).isEmpty());

        answerNow(p, QStringLiteral("aiChatSend"), replyAnswer(QStringLiteral("c1"), QStringLiteral("Voll"), 6000, true));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Eins"))));
        refuseWith(p, QStringLiteral("aiChatContinue"), QStringLiteral("RATE"));
        awaitTask(vm->continueInNewChat());
        QCOMPARE(vm->error(), QStringLiteral("Bitte einen Moment warten."));
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("c1")));
        // Still closed after the refusal, so the user can try the continuation again.
        QVERIFY(vm->closed());

        // Delayed so that sending() can be seen as true during the call; the "aiChatGet" that
        // follows answers at once, and a single advance is enough.
        answerLater(p, QStringLiteral("aiChatContinue"), QVariantMap{{QStringLiteral("chatId"), QStringLiteral("c2")}});
        // The detail claims to be closed and to hold three messages, yet the checks below expect
        // an open chat and an empty screen. So only its tokens, 80, and its limit, 5000, are taken
        // over.
        answerNow(p, QStringLiteral("aiChatGet"), detailAnswer(QStringLiteral("c2"), 80, true, 3));
        TaskProbe<void> probe(vm->continueInNewChat());
        QVERIFY(vm->sending());
        p.clock->advance(serverDelayMs);
        QVERIFY(probe.waitDone());
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatGet")).first().data.value(QStringLiteral("chatId")),
                 QVariant(QStringLiteral("c2")));
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("c2")));
        QCOMPARE(vm->messagesModel()->count(), 0);
        QCOMPARE(vm->tokens(), 80);
        QCOMPARE(vm->tokenLimit(), 5000);
        QVERIFY(!vm->closed());
        QVERIFY(!vm->sending());
    }

    // Showing the history loads the list, hiding it makes no call. A chat that fails to open
    // leaves the history on screen; one that opens replaces the screen and drops the waiting
    // photos.
    void historyLoadsWhenShownAndOpensAChat()
    {
        // Neither entry is complete: one has an empty title and no closed flag, the other no
        // title. Both must still appear.
        answerNow(p, QStringLiteral("aiChatList"),
                  QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                                                 {QStringLiteral("title"), QString()}},
                                                                     QVariantMap{{QStringLiteral("id"), QStringLiteral("b")},
                                                                                 {QStringLiteral("closed"), true}}}}});
        awaitTask(vm->toggleHistory());
        QVERIFY(vm->showHistory());
        QCOMPARE(vm->historyModel()->count(), 2);
        awaitTask(vm->toggleHistory());
        QVERIFY(!vm->showHistory());
        // The list was toggled twice but fetched once, so hiding does not ask the server.
        QCOMPARE(p.functions->callsTo(QStringLiteral("aiChatList")).size(), 1);

        awaitTask(vm->toggleHistory());
        vm->addImages({chatPhoto()});
        refuseWith(p, QStringLiteral("aiChatGet"), QStringLiteral("ERROR"));
        awaitTask(vm->open(QStringLiteral("b")));
        QVERIFY(vm->showHistory());
        QCOMPARE(vm->error(), QStringLiteral("nein"));

        answerNow(p, QStringLiteral("aiChatGet"), detailAnswer(QStringLiteral("b"), 900, true, 4));
        awaitTask(vm->open(QStringLiteral("b")));
        QVERIFY(!vm->showHistory());
        QCOMPARE(vm->chatId(), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(vm->messagesModel()->count(), 4);
        QCOMPARE(vm->tokens(), 900);
        QVERIFY(vm->closed());
        // The photo was picked before the other chat was opened and must not go out with a message
        // there.
        QCOMPARE(vm->imagesModel()->count(), 0);
    }

    // Deleting another chat removes its history row alone. Deleting the open one also clears the
    // screen and the chat id, but not until the server has agreed.
    void deletingTheOpenChatEmptiesTheScreen()
    {
        answerNow(p, QStringLiteral("aiChatList"),
                  QVariantMap{{QStringLiteral("chats"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}},
                                                                     QVariantMap{{QStringLiteral("id"), QStringLiteral("b")}}}}});
        answerNow(p, QStringLiteral("aiChatGet"), detailAnswer(QStringLiteral("a"), 100, false, 2));
        // The answer is an invalid QVariant, so a deletion has to succeed on the absence of an
        // error and not on a returned value.
        answerNow(p, QStringLiteral("aiChatDelete"), QVariant());
        awaitTask(vm->toggleHistory());
        awaitTask(vm->open(QStringLiteral("a")));

        awaitTask(vm->remove(QStringLiteral("b")));
        QCOMPARE(vm->historyModel()->count(), 1);
        QCOMPARE(vm->messagesModel()->count(), 2);

        refuseWith(p, QStringLiteral("aiChatDelete"), QStringLiteral("ERROR"));
        awaitTask(vm->remove(QStringLiteral("a")));
        // The row of "a" stays after the refusal, so the history still matches the server and the
        // deletion can be tried again, as below.
        QCOMPARE(vm->historyModel()->count(), 1);
        QCOMPARE(vm->error(), QStringLiteral("nein"));

        answerNow(p, QStringLiteral("aiChatDelete"), QVariant());
        awaitTask(vm->remove(QStringLiteral("a")));
        QCOMPARE(vm->historyModel()->count(), 0);
        QCOMPARE(vm->messagesModel()->count(), 0);
        QVERIFY(!vm->chatId());
        // The error from the refused attempt is gone after the successful one.
        QCOMPARE(vm->error(), QString());
    }

    // 1500 of 3000 gives 0.5. 4000 of 3000 would be about 1.33 and is capped at 1. With a limit of
    // 0 the divisor becomes 1, so one token already fills the bar.
    void tokenFillIsCappedAndNeverDividesByZero_data()
    {
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("fill");
        QTest::newRow("half") << qint64(1500) << qint64(3000) << 0.5;
        QTest::newRow("above the limit is full") << qint64(4000) << qint64(3000) << 1.0;
        QTest::newRow("a limit of 0 divides by 1") << qint64(1) << qint64(0) << 1.0;
    }

    void tokenFillIsCappedAndNeverDividesByZero()
    {
        QFETCH(qint64, tokens);
        QFETCH(qint64, limit);
        QFETCH(double, fill);
        QVariantMap reply = replyAnswer(QStringLiteral("c"), QStringLiteral("x"), tokens);
        // Replaces the fixed 3000 of replyAnswer with the limit of the data row.
        reply.insert(QStringLiteral("tokenLimit"), limit);
        answerNow(p, QStringLiteral("aiChatSend"), reply);
        // The refresh after the answer has to fail, because a status would put its own limit in
        // place of the reply's and the fill would be computed from that.
        refuseWith(p, QStringLiteral("aiStatus"), QStringLiteral("ERROR"));
        QVERIFY(awaitTask(vm->sendMessage(QStringLiteral("Hallo"))));
        QCOMPARE(vm->tokenFill(), fill);
    }
};

QUILLMERE_TEST_MAIN(AiChatViewModelTest)

#include "AiChatViewModelTest.moc"
