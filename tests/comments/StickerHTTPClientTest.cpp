/*
 * Checks a sticker download from the address check to the text shown for its failure. A test that
 * expects a transfer starts a LoopbackHttp server, enters its origin in the settings with
 * allowLocal() and then awaits a load on a new client; in the other order the client would refuse
 * the address. The load's result or exception is one half of the evidence, the request targets
 * recorded by the server the other, since they show whether a request went out at all. Settings
 * and clock belong to the TestPlatform that init() installs, and the last test turns ready-made
 * errors into rider texts without any transfer.
 */
#include "LoopbackHttp.h"
#include "TestRunner.h"

#include "stickers/StickerHTTPClient.h"
#include "stickers/StickerHTTPError.h"
#include "stickers/StickerHosts.h"
#include "stickers/StickerLibraryRepository.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QJsonParseError>
#include <QTest>

// QTest::addColumn and QFETCH look a column's type up in Qt's meta type system; the table of rider
// texts has a column of this type.
Q_DECLARE_METATYPE(std::exception_ptr)

class StickerHTTPClientTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // Turns a failed load into a value that QCOMPARE can show. Just StickerHTTPError is caught: a
    // cancellation or another exception passes through and fails the calling test instead of being
    // taken for a kind.
    StickerHTTPError::Kind failureKind(QCoro::Task<QByteArray> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const StickerHTTPError &error) {
            return error.kind();
        }
        // Reached when the load gave a body. It throws, because any kind returned here could
        // happen to be the one the test expects.
        throw std::runtime_error("the load did not fail with a download error");
    }

    // Enters this server's origin as the one local address the client admits. Call it before
    // load(), and again for another server: the setting holds one origin, so the new one replaces
    // the old.
    void allowLocal(const LoopbackHttp &server)
    {
        p.settings->setValue(StickerHosts::localOriginKey, server.origin().toString());
    }

private Q_SLOTS:
    // Qt Test calls this before every row of a data table too, not just once per test function.
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void theAllowListAdmitsOnlyListedHttpsHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("api host") << "https://api.giphy.com/v1/stickers/trending" << true;
        QTest::newRow("image host") << "https://i.giphy.com/x.gif" << true;
        // "media" may be followed by no digit, one digit or two, as this row and the next two
        // show; letters in that place are refused further down.
        QTest::newRow("media without digits") << "https://media.giphy.com/a.gif" << true;
        QTest::newRow("media with one digit") << "https://media0.giphy.com/a.gif" << true;
        QTest::newRow("media with two digits") << "https://media12.giphy.com/a.gif" << true;
        QTest::newRow("file store host") << "https://firebasestorage.googleapis.com/o/x.png" << true;
        QTest::newRow("media followed by letters") << "https://mediax.giphy.com/a.gif" << false;
        // The listed name stands whole at the front of this host, so comparing just the beginning
        // would admit it.
        QTest::newRow("a longer name containing the domain") << "https://media1.giphy.com.evil.example/a.gif" << false;
        // This host ends in "giphy.com" without a dot before it, so comparing just the end would
        // admit it.
        QTest::newRow("the domain inside another name") << "https://media1.notgiphy.com/a.gif" << false;
        QTest::newRow("http on a listed host") << "http://i.giphy.com/x.gif" << false;
        // Scheme and host are both listed here; the user part alone makes the address refused.
        QTest::newRow("a user part") << "https://user@i.giphy.com/x.gif" << false;
        QTest::newRow("an unlisted host") << "https://example.com/x.gif" << false;
        QTest::newRow("no host") << "https:///x.gif" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        // The loopback address depends on a setting that this test leaves unset; the next test
        // sets it.
        QTest::newRow("the loopback without the local backend") << "http://127.0.0.1:8080/x.gif" << false;
    }
    void theAllowListAdmitsOnlyListedHttpsHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // The check is static and needs neither a client nor a transfer.
        QCOMPARE(StickerHTTPClient::allowed(QUrl(url)), allowed);
    }

    // The local origin counts as scheme, host and port together, while the path is free. With port
    // 4100 set, port 4101 is refused, and so is https on port 4100. A user part is refused here as
    // it is on the listed hosts.
    void theLocalOriginIsAdmittedExactlyAndOnlyOnceSet()
    {
        p.settings->setValue(StickerHosts::localOriginKey, QStringLiteral("http://127.0.0.1:4100"));
        QVERIFY(StickerHTTPClient::allowed(QUrl("http://127.0.0.1:4100/media/a.gif")));
        QVERIFY(!StickerHTTPClient::allowed(QUrl("http://127.0.0.1:4101/media/a.gif")));
        QVERIFY(!StickerHTTPClient::allowed(QUrl("https://127.0.0.1:4100/media/a.gif")));
        QVERIFY(!StickerHTTPClient::allowed(QUrl("http://u@127.0.0.1:4100/media/a.gif")));
    }

    void aRefusedAddressStartsNoTransfer()
    {
        // The server would answer, so an empty target list means that no request came, not that
        // nobody was listening.
        LoopbackHttp server([](const QByteArray &) { return LoopbackHttp::ok("x", true); });
        StickerHTTPClient client(100);
        // allowLocal() is left out on purpose: the origin is not in the settings, and the load has
        // to end at the address check.
        QCOMPARE(failureKind(client.load(server.origin().resolved(QUrl("/a")))), StickerHTTPError::Kind::InvalidUrl);
        QVERIFY(server.targets().isEmpty());
    }

    void theByteLimitHolds_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("accepted");
        // Both ways run through the same three sizes. With an announced length the size is known
        // from the header; without one it shows only as the bytes are counted. The limit itself
        // still passes: 999 and 1000 are accepted, 1001 is refused.
        for (const bool announced : {true, false}) {
            const char *how = announced ? "announced" : "unannounced";
            QTest::addRow("%s, one byte below the limit", how) << 999 << announced << true;
            QTest::addRow("%s, exactly the limit", how) << 1000 << announced << true;
            QTest::addRow("%s, one byte above the limit", how) << 1001 << announced << false;
        }
    }
    void theByteLimitHolds()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, accepted);
        const QByteArray body(size, 'x');
        // The answer captures by reference, so body and announced have to be declared before the
        // server and outlive it.
        LoopbackHttp server([&](const QByteArray &) { return LoopbackHttp::ok(body, announced); });
        allowLocal(server);
        StickerHTTPClient client(1000);
        const QUrl url = server.origin().resolved(QUrl("/sticker"));
        if (accepted)
            QCOMPARE(awaitTask(client.load(url)), body);
        else
            QCOMPARE(failureKind(client.load(url)), StickerHTTPError::Kind::TooLarge);
    }

    void aLargeUnannouncedBodyIsCutOffWhileItArrives()
    {
        // Well over the library limit, and sent without a length, so no header can tell the client
        // beforehand that it is too much.
        const QByteArray body(3'000'000, 'x');
        LoopbackHttp server([&](const QByteArray &) { return LoopbackHttp::ok(body, false); });
        allowLocal(server);
        StickerHTTPClient client(StickerHTTPClient::libraryLimit);
        QCOMPARE(failureKind(client.load(server.origin().resolved(QUrl("/big")))), StickerHTTPError::Kind::TooLarge);
    }

    // 204 and 304 are no errors in HTTP, yet they bring no picture and have to fail like 404 or
    // 500.
    void onlyStatus200IsAccepted_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("no content") << 204;
        QTest::newRow("not modified") << 304;
        QTest::newRow("not found") << 404;
        QTest::newRow("request limit") << 429;
        QTest::newRow("server error") << 500;
    }
    void onlyStatus200IsAccepted()
    {
        QFETCH(int, code);
        LoopbackHttp server([&](const QByteArray &) { return LoopbackHttp::status(code); });
        allowLocal(server);
        StickerHTTPClient client(1000);
        // failureKind() would drop the code, so the error is caught here, where kind and code can
        // both be compared.
        try {
            awaitTask(client.load(server.origin().resolved(QUrl("/s"))));
            QFAIL("the load succeeded");
        } catch (const StickerHTTPError &error) {
            QCOMPARE(error.kind(), StickerHTTPError::Kind::Status);
            QCOMPARE(error.code(), code);
        }
    }

    void everyRedirectHopIsCheckedWhereItLeads()
    {
        // Answers by path: /twice leads to /inside and that to /final, /outside leaves the
        // admitted addresses, and /loop leads back to itself.
        const auto answer = [](const QByteArray &target) {
            if (target == "/inside")
                return LoopbackHttp::redirect("/final");
            if (target == "/outside")
                return LoopbackHttp::redirect("https://evil.example/steal.gif");
            if (target == "/twice")
                return LoopbackHttp::redirect("/inside");
            if (target == "/loop")
                return LoopbackHttp::redirect("/loop");
            // Taken by /final and by any path not named above. The seven bytes are far below the
            // limit of 1000, so the size plays no part.
            return LoopbackHttp::ok("picture", false, "image/gif");
        };
        // Hops between allowed addresses are followed to the end in their order, and the last
        // answer's body is what the load gives. Each attempt has a server of its own, and only what
        // the load asked for counts: on a busy machine Qt's network layer was seen to ask for the
        // last hop (an answer that ends with its connection) once more after the load had ended.
        for (int attempt = 0; attempt < 5; ++attempt) {
            LoopbackHttp server(answer);
            allowLocal(server);
            StickerHTTPClient client(1000);
            QCOMPARE(awaitTask(client.load(server.origin().resolved(QUrl("/twice")))), QByteArray("picture"));
            // Compares the first three targets, so a fourth entry for a repeated /final does not
            // fail the test.
            QCOMPARE(server.targets().mid(0, 3), (QList<QByteArray>{"/twice", "/inside", "/final"}));
        }
        LoopbackHttp server(answer);
        // One server for both cases below. Its origin has to be entered anew, since the setting
        // still names the server of the last attempt.
        allowLocal(server);
        {
            StickerHTTPClient client(1000);
            // A hop to an address that is not admitted gives the same kind as a refused first
            // address, not a status error.
            QCOMPARE(failureKind(client.load(server.origin().resolved(QUrl("/outside")))), StickerHTTPError::Kind::InvalidUrl);
            QVERIFY(!server.targets().contains("/steal.gif"));
        }
        // A redirect that never ends stops after the allowed number of hops with its status.
        server.clearTargets();
        // A client serves one load, so this case needs a new one.
        StickerHTTPClient client(1000);
        try {
            awaitTask(client.load(server.origin().resolved(QUrl("/loop"))));
            QFAIL("an endless redirect succeeded");
        } catch (const StickerHTTPError &error) {
            // The redirect that is no longer followed counts as an answer with a status other than
            // 200, and its code 302 is kept in the error.
            QCOMPARE(error.kind(), StickerHTTPError::Kind::Status);
            QCOMPARE(error.code(), 302);
        }
        // The first request comes on top of the hops: with a limit of 3 the server would see 4
        // requests.
        QCOMPARE(server.targets().size(), StickerHTTPClient::maxRedirects + 1);
    }

    void aCancelledCallerStartsNoTransfer()
    {
        LoopbackHttp server([](const QByteArray &) { return LoopbackHttp::ok("x", true); });
        allowLocal(server);
        CancellationSource source;
        // Cancelled before load() is even called, so the token is already spent when the client
        // first looks at it.
        source.cancel();
        StickerHTTPClient client(1000);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, awaitTask(client.load(server.origin(), source.token())));
        // Runs the event loop for a moment, so that a request started by mistake would have time
        // to reach the server and be recorded.
        QTest::qWait(50);
        QVERIFY(server.targets().isEmpty());
    }

    void aCancelledTransferEndsWithTheCancellation()
    {
        // The empty answer keeps the request open, which leaves the cancellation as the way for
        // this load to end.
        LoopbackHttp server([](const QByteArray &) { return QByteArray(); });
        allowLocal(server);
        CancellationSource source;
        StickerHTTPClient client(1000);
        TaskProbe<QByteArray> load(client.load(server.origin().resolved(QUrl("/slow")), source.token()));
        // Cancels only after the request has arrived; any earlier and this would repeat the case
        // of a load that never started.
        QTRY_COMPARE(server.targets().size(), 1);
        source.cancel();
        QVERIFY(load.waitDone());
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, load.value());
    }

    void aSilentServerTimesOutOnTheClock()
    {
        LoopbackHttp server([](const QByteArray &) { return QByteArray(); });
        allowLocal(server);
        StickerHTTPClient client(1000);
        TaskProbe<QByteArray> load(client.load(server.origin().resolved(QUrl("/silent"))));
        QTRY_COMPARE(server.targets().size(), 1);
        // The test clock moves by hand, so the timeout is tried to the millisecond without waiting
        // for it in real time.
        p.clock->advance(StickerHTTPClient::idleTimeoutMs - 1);
        // Gives the event loop real time to deliver a timeout that came too early; without it
        // isDone() could be false just because nothing had run yet.
        QTest::qWait(20);
        QVERIFY(!load.isDone());
        // This last millisecond brings the silence to exactly idleTimeoutMs, and the load ends
        // with a transfer error.
        p.clock->advance(1);
        QVERIFY(load.waitDone());
        QVERIFY_THROWS_EXCEPTION(StickerTransferError, load.value());
    }

    void aClientServesOneLoadOnly()
    {
        LoopbackHttp server([](const QByteArray &) { return LoopbackHttp::ok("x", true); });
        allowLocal(server);
        StickerHTTPClient client(1000);
        QCOMPARE(awaitTask(client.load(server.origin())), QByteArray("x"));
        // The second load on the same client ends as cancelled although nobody cancelled it. Make
        // a new client for a further load.
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, awaitTask(client.load(server.origin())));
    }

    // The errors are kept as std::exception_ptr because they are of different types, and
    // stickerErrorMessage() takes them in that form.
    void everyFailureHasItsRiderText_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        // The text for failures without one of their own; the last five rows expect it.
        const QString general = "Senden fehlgeschlagen. Deine Auswahl bleibt erhalten. Bitte erneut versuchen.";
        const QString generalEn = "Sending failed. Your selection has been kept. Please retry.";
        const auto functions = [](BackendCode code) {
            return std::make_exception_ptr(BackendError(ErrorDomain::functions, code, "x"));
        };
        QTest::newRow("too large") << std::make_exception_ptr(StickerHTTPError::tooLarge())
                                   << "Die Stickerdatei ist zu groß. Bitte einen anderen Sticker wählen."
                                   << "This sticker file is too large. Please choose another sticker.";
        // Among the statuses tried here, 429 has its own text; 500 shares the one for a refused
        // address.
        QTest::newRow("status 429") << std::make_exception_ptr(StickerHTTPError::status(429))
                                    << "GIPHY hat sein Anfragelimit erreicht. Bitte später erneut versuchen."
                                    << "GIPHY has reached its request limit. Please try again later.";
        QTest::newRow("another status") << std::make_exception_ptr(StickerHTTPError::status(500))
                                        << "Der Sticker konnte nicht geladen werden. Bitte erneut versuchen."
                                        << "Could not load this sticker. Please try again.";
        QTest::newRow("refused address") << std::make_exception_ptr(StickerHTTPError::invalidUrl())
                                         << "Der Sticker konnte nicht geladen werden. Bitte erneut versuchen."
                                         << "Could not load this sticker. Please try again.";
        QTest::newRow("invalid argument") << functions(BackendCode::InvalidArgument)
                                          << "Die Sticker-Anfrage konnte nicht gelesen werden. Bitte den Sticker erneut auswählen."
                                          << "The sticker request could not be read. Please select the sticker again.";
        QTest::newRow("not found") << functions(BackendCode::NotFound)
                                   << "Der Beitrag oder Sticker ist nicht mehr verfügbar."
                                   << "This post or sticker is no longer available.";
        QTest::newRow("resource exhausted") << functions(BackendCode::ResourceExhausted)
                                            << "Zu viele Anfragen. Bitte kurz warten und erneut senden."
                                            << "Too many requests. Please wait a moment and retry.";
        QTest::newRow("unauthenticated") << functions(BackendCode::Unauthenticated)
                                         << "Bitte erneut anmelden und dann den Sticker senden."
                                         << "Please sign in again, then send the sticker.";
        QTest::newRow("unavailable") << functions(BackendCode::Unavailable) << general << generalEn;
        // The same code as in the row "not found", but from the database: the text depends on the
        // domain as well as the code.
        QTest::newRow("a database error with a sticker code")
            << std::make_exception_ptr(BackendError(ErrorDomain::database, BackendCode::NotFound, "x")) << general
            << generalEn;
        QTest::newRow("a network error") << std::make_exception_ptr(StickerTransferError("refused")) << general
                                         << generalEn;
        QTest::newRow("an unreadable answer")
            << std::make_exception_ptr(StickerLibraryError(StickerLibraryError::Kind::CannotParseResponse))
            << general << generalEn;
        QTest::newRow("a cancellation") << std::make_exception_ptr(OperationCancelled()) << general << generalEn;
    }
    void everyFailureHasItsRiderText()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, german);
        QFETCH(QString, english);
        // The language is read when the text is made, so it has to be set before the call; the
        // same error then gives both texts.
        p.setLanguage("de");
        QCOMPARE(stickerErrorMessage(error), german);
        p.setLanguage("en");
        QCOMPARE(stickerErrorMessage(error), english);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StickerHTTPClientTest)
#include "StickerHTTPClientTest.moc"
