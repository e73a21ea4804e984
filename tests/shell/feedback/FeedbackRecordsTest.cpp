/*
 * Checks how feedback entries, error reasons and the repository's three calls map to and from the
 * data exchanged with the backend functions. Each test, and each row of a data-driven test, starts
 * on a freshly installed test platform whose in-process functions give the prepared answer or
 * failure and record the calls they receive. A slot ending in _data fills the rows, and Qt Test
 * then runs the slot of the same name once per row. Repository calls are coroutine tasks, so
 * awaitTask runs them where a result is expected and failureReason where the reason of the error
 * matters.
 */
#include "feedback/FeedbackApiError.h"
#include "feedback/FeedbackEntry.h"
#include "feedback/FeedbackRepository.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QTest>

namespace {

const QString recordsListFunction = QStringLiteral("listFeedback");

// Sets only the id and status and leaves the other fields at their defaults, so two entries built
// here can differ in nothing else.
FeedbackEntry entry(QString id, QString status = QStringLiteral("NEW"))
{
    FeedbackEntry e;
    e.id = std::move(id);
    e.status = std::move(status);
    return e;
}

// Runs `task` and returns the reason of the FeedbackApiError it throws; empty when it succeeds.
template<typename T>
QString failureReason(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    // An unfinished task gives a marker text, because an empty string would read as success to the
    // caller.
    if (!probe.waitDone())
        return QStringLiteral("<still running>");
    if (!probe.failed())
        return QString();
    // An exception pointer can only be inspected by throwing it again. An exception of another
    // type gets its own marker, so it matches neither success nor a real reason.
    try {
        std::rethrow_exception(probe.error());
    } catch (const FeedbackApiError &error) {
        return error.reason();
    } catch (...) {
        return QStringLiteral("<another error>");
    }
}

} // namespace

class FeedbackRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every row as well, so a language, handler or recorded
    // call from one row does not reach the next.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void readsAnItem_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QVariantMap>("expected");

        // The expected maps start from a default entry, so a row states only the fields in which
        // it differs.
        const QVariantMap defaults = FeedbackEntry().toVariantMap();
        // Inserting a map replaces the values of keys that already exist: with({id: "f2"}) is the
        // default entry with its id changed to f2.
        auto with = [&](QVariantMap changes) {
            QVariantMap fields = defaults;
            fields.insert(changes);
            return fields;
        };
        // Holds each field the entry writes back plus one unknown key. The markup in the user name
        // is expected to come back as it is, neither stripped nor escaped.
        const QVariantMap full{{QStringLiteral("id"), QStringLiteral("f1")},
                               {QStringLiteral("user"), QStringLiteral("<b>mara</b>")},
                               {QStringLiteral("text"), QStringLiteral("Mehr Karten bitte")},
                               {QStringLiteral("category"), QStringLiteral("idea")},
                               {QStringLiteral("platform"), QStringLiteral("ios")},
                               {QStringLiteral("appVersion"), QStringLiteral("2.1")},
                               {QStringLiteral("createdAt"), 1700000000123.0},
                               {QStringLiteral("status"), QStringLiteral("READ")},
                               {QStringLiteral("extra"), QStringLiteral("ignored")}};
        QVariantMap expected = full;
        expected.remove(QStringLiteral("extra"));
        QTest::newRow("every field") << full << expected;
        QTest::newRow("empty item") << QVariantMap() << defaults;
        // The category is absent from the item, so the expected value is whatever a default entry
        // carries.
        QTest::newRow("no category reads other") << QVariantMap{{QStringLiteral("id"), QStringLiteral("f2")}}
                                                 << with({{QStringLiteral("id"), QStringLiteral("f2")}});
        QTest::newRow("unknown category kept")
            << QVariantMap{{QStringLiteral("category"), QStringLiteral("rant")}}
            << with({{QStringLiteral("category"), QStringLiteral("rant")}});
        // QVariant would turn 7 into "7" and true into "true", so this row fails if the reader
        // converts values instead of checking that they are text.
        QTest::newRow("numbers under text keys count as missing")
            << QVariantMap{{QStringLiteral("id"), 7}, {QStringLiteral("status"), 1}, {QStringLiteral("user"), true}}
            << defaults;
        // The text would convert to a valid number, so here too the type of the value decides and
        // not whether it can be converted.
        QTest::newRow("createdAt as text reads 0")
            << QVariantMap{{QStringLiteral("createdAt"), QStringLiteral("1700000000000")}} << defaults;
        // An integer is accepted and comes back as a double. The value is far below 2^53, so the
        // conversion loses nothing.
        QTest::newRow("createdAt as integer") << QVariantMap{{QStringLiteral("createdAt"), qint64(1700000000000)}}
                                              << with({{QStringLiteral("createdAt"), 1700000000000.0}});
        QTest::newRow("createdAt as time stamp reads 0")
            << QVariantMap{{QStringLiteral("createdAt"), QDateTime::fromMSecsSinceEpoch(5, Qt::UTC)}} << defaults;
        QTest::newRow("createdAt not finite reads 0")
            << QVariantMap{{QStringLiteral("createdAt"), std::numeric_limits<double>::infinity()}} << defaults;
    }

    void readsAnItem()
    {
        QFETCH(QVariantMap, item);
        QFETCH(QVariantMap, expected);
        // Comparing whole maps also catches keys that should not be there, such as "extra" in the
        // first row.
        QCOMPARE(FeedbackEntry::fromDictionary(item).toVariantMap(), expected);
    }

    void readsTheList_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QStringList>("ids");

        const QVariantMap a{{QStringLiteral("id"), QStringLiteral("a")}};
        const QVariantMap b{{QStringLiteral("id"), QStringLiteral("b")}};
        // Puts b before a, so sorting by id on the way would be noticed.
        QTest::newRow("in the server's order") << QVariantMap{{QStringLiteral("items"), QVariantList{b, a}}}
                                               << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("no items") << QVariantMap() << QStringList();
        QTest::newRow("items not a list") << QVariantMap{{QStringLiteral("items"), a}} << QStringList();
        // The elements a and b are valid on their own, yet the result is empty: one bad element
        // discards the whole list. A reader that skipped it would return a and b.
        QTest::newRow("one element not a dictionary empties all")
            << QVariantMap{{QStringLiteral("items"), QVariantList{a, QStringLiteral("b"), b}}} << QStringList();
        // This variant is valid and holds a null pointer, which is a different case from a
        // default-constructed, invalid QVariant.
        QTest::newRow("a null element empties all")
            << QVariantMap{{QStringLiteral("items"), QVariantList{a, QVariant::fromValue(nullptr)}}} << QStringList();
        QTest::newRow("empty list") << QVariantMap{{QStringLiteral("items"), QVariantList()}} << QStringList();
    }

    void readsTheList()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(QStringList, ids);
        QStringList read;
        for (const FeedbackEntry &e : FeedbackEntry::listFromAnswer(answer))
            read.append(e.id);
        QCOMPARE(read, ids);
    }

    void entriesCompareFieldByField()
    {
        QCOMPARE(entry(QStringLiteral("a")), entry(QStringLiteral("a")));
        // The ids are equal and only the status differs, so an equality based on the id alone
        // would fail here.
        QVERIFY(!(entry(QStringLiteral("a")) == entry(QStringLiteral("a"), QStringLiteral("READ"))));
    }

    void reasonsBecomeTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");

        // Qt Test converts these plain literals to QString from UTF-8 because the columns are
        // declared as QString, so the umlauts in the German rows survive.
        QTest::newRow("too short, de") << "de" << "TOO_SHORT" << "Bitte schreibe ein paar Worte mehr.";
        QTest::newRow("too short, en") << "en" << "TOO_SHORT" << "Please write a few more words.";
        QTest::newRow("daily, de") << "de" << "DAILY"
                                   << "Für heute ist das Limit erreicht. Morgen kannst du wieder schreiben.";
        QTest::newRow("daily, en") << "en" << "DAILY" << "Today's limit is reached. You can write again tomorrow.";
        // Reasons are matched with their exact case; "too_short" falls through to the general
        // message like an unknown one.
        QTest::newRow("other case is generic") << "en" << "too_short" << "That did not work. Please try again later.";
        QTest::newRow("error, de") << "de" << "ERROR" << "Das hat nicht geklappt. Bitte später noch einmal versuchen.";
        QTest::newRow("unknown, en") << "en" << "RATE" << "That did not work. Please try again later.";
    }

    void reasonsBecomeTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        // The same reason gives different texts in the rows, so the language has to be set before
        // the message is requested.
        m_platform.setLanguage(language);
        QCOMPARE(FeedbackApiError(reason).userMessage(), message);
    }

    void failuresCarryTheServersReason_data()
    {
        QTest::addColumn<QVariantMap>("details");
        QTest::addColumn<QString>("reason");

        QTest::newRow("reason") << QVariantMap{{QStringLiteral("reason"), QStringLiteral("DAILY")}} << "DAILY";
        QTest::newRow("no details") << QVariantMap() << "ERROR";
        QTest::newRow("reason not text") << QVariantMap{{QStringLiteral("reason"), 3}} << "ERROR";
        // The value would be a known reason, but it sits under another key and must not be picked
        // up.
        QTest::newRow("other keys only") << QVariantMap{{QStringLiteral("code"), QStringLiteral("DAILY")}} << "ERROR";
    }

    void failuresCarryTheServersReason()
    {
        QFETCH(QVariantMap, details);
        QFETCH(QString, reason);
        // The count of 3 covers the three repository calls below, one failure for each.
        m_platform.functions->failNext(BackendCode::FailedPrecondition, 3, details);
        FeedbackRepository &repository = FeedbackRepository::shared();

        QCOMPARE(failureReason(repository.submit(QStringLiteral("Hallo Welt"), QStringLiteral("idea"))), reason);
        QCOMPARE(failureReason(repository.list()), reason);
        QCOMPARE(failureReason(repository.setStatus(QStringLiteral("f1"), QStringLiteral("READ"))), reason);
    }

    void aFunctionWithoutServerFailsGenerically()
    {
        // No handler is set for the function in this test, so the call itself fails, and the
        // repository still has to report that as a FeedbackApiError.
        QCOMPARE(failureReason(FeedbackRepository::shared().list()), QStringLiteral("ERROR"));
    }

    void submitSendsTheTextUnchanged()
    {
        // The answer is deliberately not a map: submit has to succeed whatever the function
        // returns.
        answer(QStringLiteral("submitFeedback"), QStringLiteral("not a dictionary"));

        // The blanks and the line break must reach the function, since the repository does not
        // trim; the view model does that before it calls. An empty reason here means the call
        // succeeded.
        QCOMPARE(failureReason(FeedbackRepository::shared().submit(QStringLiteral("  Hallo\n"), QStringLiteral("bug"))),
                 QString());

        const QList<RecordedCall> calls = m_platform.functions->callsTo(QStringLiteral("submitFeedback"));
        QCOMPARE(calls.size(), 1);
        // The caller passes only text and category; the repository adds platform and appVersion.
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(calls.first().data, (QVariantMap{{QStringLiteral("text"), QStringLiteral("  Hallo\n")},
                                                  {QStringLiteral("category"), QStringLiteral("bug")},
                                                  {QStringLiteral("platform"), QStringLiteral("ios")},
                                                  {QStringLiteral("appVersion"), QStringLiteral("1.0.0")}}));
    }

    void listAndStatusRequests()
    {
        answer(recordsListFunction, QVariantMap{{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}}}});
        answer(QStringLiteral("setFeedbackStatus"), QVariant());

        const QList<FeedbackEntry> entries = awaitTask(FeedbackRepository::shared().list());
        awaitTask(FeedbackRepository::shared().setStatus(QStringLiteral("x"), QStringLiteral("ARCHIVED")));

        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().id, QStringLiteral("x"));
        // Listing takes no parameters, so the request must be an empty map.
        QCOMPARE(m_platform.functions->callsTo(recordsListFunction).first().data, QVariantMap());
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("setFeedbackStatus")).first().data,
                 (QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("status"), QStringLiteral("ARCHIVED")}}));
    }

    void listOfANonDictionaryAnswerIsEmpty()
    {
        // The item is valid but the list is not wrapped in a map under "items", so the result is
        // an empty list and not an error.
        answer(recordsListFunction, QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}});
        QVERIFY(awaitTask(FeedbackRepository::shared().list()).isEmpty());
    }

private:
    // The handler runs after this method has returned, so it captures its own copy of the value.
    void answer(const QString &name, const QVariant &value)
    {
        m_platform.functions->setHandler(name, LocalFunctions::PlainHandler(
                                                   [value](const QVariantMap &, const CallContext &) { return value; }));
    }

    TestPlatform m_platform;
};

// These tests open no window, so the variant without a GUI is enough. The .moc include has to
// follow because a Q_OBJECT class is defined in this source file.
QUILLMERE_TEST_GUILESS_MAIN(FeedbackRecordsTest)
#include "FeedbackRecordsTest.moc"
