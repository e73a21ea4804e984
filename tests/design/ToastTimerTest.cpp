/*
 * Drives toasts in a real QML screen against a test clock and checks when the text they show, and
 * the owner's property behind it, becomes empty. A typical test writes a text into a MessageOwner,
 * advances the clock to one millisecond before the expected end and then over it, and reads both
 * sides. The owners are members of the test object and outlive the screens, so init empties them
 * and zeroes their counters before it builds a new engine and screen.
 */
#include "components/ToastTimer.h"
#include "TestRunner.h"

#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

// A view model's optional text, which outlives the screens that show it.
class MessageOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)

public:
    QString message() const { return m_message; }
    void setMessage(const QString &message)
    {
        // Counted before the equality check, so a write that changes nothing shows up too; a test
        // can then prove that nobody wrote at all.
        ++writes;
        // An equal text returns before the signal, so a toast bound to the property does not
        // notice it being set a second time.
        if (m_message == message)
            return;
        // Stored before the signal goes out, because a toast may write back from inside
        // messageChanged. In aDifferentTextWhileShownClearsAtOnce that nested call stores the
        // empty text, and it has to be the value that remains.
        m_message = message;
        Q_EMIT messageChanged();
    }

    int writes = 0;

Q_SIGNALS:
    void messageChanged();

private:
    QString m_message;
};

// A screen with an information toast and an error toast over the owner's two texts, and one over a
// text the screen holds itself.
const QByteArray screenQml = R"(
import QtQuick
import Quillmere.Design

Item {
    id: screen
    required property QtObject info
    required property QtObject failure
    property var ownText: null

    ToastModifier { objectName: "infoToast"; anchors.fill: parent; target: screen.info; property: "message" }
    ToastModifier { objectName: "errorToast"; anchors.fill: parent; target: screen.failure; property: "message"; isError: true }
    ToastModifier { objectName: "ownToast"; anchors.fill: parent; target: screen; property: "ownText" }
}
)";

} // namespace

class ToastTimerTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    // Declared before the owners and the screen: members are destroyed in reverse order, so the
    // screen goes while the engine and both owners still exist.
    std::unique_ptr<QQmlEngine> m_engine;
    MessageOwner m_info;
    MessageOwner m_failure;
    std::unique_ptr<QObject> m_screen;

    QString toastText(const char *name) const
    {
        // The name must be one of the objectNames in screenQml, since the found object is used
        // directly. A message of null or undefined becomes an empty string here, so "no toast"
        // compares equal to QString().
        return m_screen->findChild<QObject *>(QString::fromLatin1(name))->property("message").toString();
    }

private Q_SLOTS:
    void init()
    {
        // Comes before the screen is built, whose toasts take their time from this platform's
        // clock.
        m_platform = TestPlatform::install();
        m_info.setMessage({});
        m_failure.setMessage({});
        // Zeroed after the two setMessage calls above, which count as writes themselves.
        m_info.writes = 0;
        m_failure.writes = 0;
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(screenQml, QUrl(QStringLiteral("qrc:/ToastScreen.qml")));
        // Both owners are required properties in the QML, so they must be passed at creation;
        // setting them afterwards would be too late.
        m_screen.reset(component.createWithInitialProperties(
            {{QStringLiteral("info"), QVariant::fromValue<QObject *>(&m_info)},
             {QStringLiteral("failure"), QVariant::fromValue<QObject *>(&m_failure)}}));
        QVERIFY2(m_screen, qPrintable(component.errorString()));
    }

    void cleanup()
    {
        // The screen goes first: its toasts may still write to the owners and cancel their waits
        // on the way out, as leavingTheScreenClearsTheOwnersText shows.
        m_screen.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void aTextLeftAloneEndsAfterItsTime()
    {
        m_info.setMessage(QStringLiteral("Gespeichert"));
        QCOMPARE(toastText("infoToast"), QStringLiteral("Gespeichert"));

        // Stops one millisecond short, so that the step of 1 below pins the end to the exact
        // millisecond.
        m_platform.clock->advance(ToastTimer::minimumDisplayMs - 1);
        QCOMPARE(m_info.message(), QStringLiteral("Gespeichert"));
        QCOMPARE(toastText("infoToast"), QStringLiteral("Gespeichert"));

        m_platform.clock->advance(1);
        QCOMPARE(m_info.message(), QString());
        QCOMPARE(toastText("infoToast"), QString());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    // A toast stays as long as its words take to read: 3.2 s at the least, up to a cap.
    void aToastStaysAsLongAsItsWordsTakeToRead_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<qint64>("shownMs");
        // The rows fit 800 ms plus 300 ms a word, held between 3200 and 15000: 8 words give 3200,
        // 9 give 3500, 33 give 10700, and 100 would give 30800 but stop at 15000.
        QTest::newRow("one word: the least") << 1 << qint64(3200);
        QTest::newRow("eight words still fit the least") << 8 << qint64(3200);
        QTest::newRow("nine words take longer") << 9 << qint64(3500);
        QTest::newRow("a refusal of 33 words") << 33 << qint64(10700);
        QTest::newRow("a hundred words stop at the cap") << 100 << qint64(15000);
    }

    void aToastStaysAsLongAsItsWordsTakeToRead()
    {
        QFETCH(int, words);
        QFETCH(qint64, shownMs);
        QStringList text;
        for (int i = 0; i < words; ++i)
            text.append(QStringLiteral("Wort%1").arg(i));
        // Line breaks and runs of spaces part words as a single space does.
        const QString message = text.join(QStringLiteral(" \n  "));
        m_info.setMessage(message);

        m_platform.clock->advance(shownMs - 1);
        // The text is shown with its line breaks and spaces unchanged; they matter for the count
        // of words alone.
        QCOMPARE(toastText("infoToast"), message);
        m_platform.clock->advance(1);
        QCOMPARE(toastText("infoToast"), QString());
        QCOMPARE(m_info.message(), QString());
    }

    void aDifferentTextWhileShownClearsAtOnce()
    {
        m_info.setMessage(QStringLiteral("Erste"));
        m_platform.clock->advance(1000);
        m_info.setMessage(QStringLiteral("Zweite"));

        // No clock step lies between the write and this check: the toast empties the owner while
        // setMessage("Zweite") is still running, so the second text is gone when the call returns.
        QCOMPARE(m_info.message(), QString());
        QCOMPARE(toastText("infoToast"), QString());
        QCOMPARE(m_platform.clock->pendingCount(), 0);

        // The next text after that is shown for its full time again.
        m_info.setMessage(QStringLiteral("Dritte"));
        m_platform.clock->advance(ToastTimer::minimumDisplayMs - 1);
        QCOMPARE(m_info.message(), QStringLiteral("Dritte"));
        m_platform.clock->advance(1);
        QCOMPARE(m_info.message(), QString());
    }

    void theSameTextAgainNeitherRestartsNorRepeats()
    {
        m_info.setMessage(QStringLiteral("Gespeichert"));
        m_platform.clock->advance(2000);
        m_info.setMessage(QStringLiteral("Gespeichert"));
        QCOMPARE(toastText("infoToast"), QStringLiteral("Gespeichert"));

        // 2000 ms have passed already, so this reaches exactly the minimum counted from the first
        // write. A restart at the second write would leave the text standing here.
        m_platform.clock->advance(ToastTimer::minimumDisplayMs - 2000);
        QCOMPARE(m_info.message(), QString());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void theOwnerClearingEndsTheWait()
    {
        m_info.setMessage(QStringLiteral("Gespeichert"));
        m_platform.clock->advance(500);
        m_info.setMessage({});
        QCOMPARE(toastText("infoToast"), QString());
        QCOMPARE(m_platform.clock->pendingCount(), 0);

        // Nothing writes to the owner afterwards.
        const int writes = m_info.writes;
        // Far longer than one word is shown: a wait left running would end in here and raise the
        // write counter.
        m_platform.clock->advance(10000);
        QCOMPARE(m_info.writes, writes);
    }

    void informationAndErrorToastsAreIndependent()
    {
        m_info.setMessage(QStringLiteral("Gespeichert"));
        m_platform.clock->advance(2000);
        m_failure.setMessage(QStringLiteral("Fehlgeschlagen"));
        QCOMPARE(toastText("errorToast"), QStringLiteral("Fehlgeschlagen"));

        // The first toast reaches its minimum now, while the second, begun 2000 ms later, still
        // has 2000 ms to go; the next step uses those up.
        m_platform.clock->advance(ToastTimer::minimumDisplayMs - 2000);
        QCOMPARE(m_info.message(), QString());
        QCOMPARE(m_failure.message(), QStringLiteral("Fehlgeschlagen"));

        m_platform.clock->advance(2000);
        QCOMPARE(m_failure.message(), QString());
    }

    void aTextSetBeforeTheScreenAppearsIsShownForItsTime()
    {
        // Takes down the screen from init, so the text is set while no toast listens and the new
        // one has to find it at creation, without a change signal.
        m_screen.reset();
        m_info.setMessage(QStringLiteral("Willkommen"));
        QQmlComponent component(m_engine.get());
        component.setData(screenQml, QUrl(QStringLiteral("qrc:/ToastScreen.qml")));
        m_screen.reset(component.createWithInitialProperties(
            {{QStringLiteral("info"), QVariant::fromValue<QObject *>(&m_info)},
             {QStringLiteral("failure"), QVariant::fromValue<QObject *>(&m_failure)}}));
        QVERIFY(m_screen);
        QCOMPARE(toastText("infoToast"), QStringLiteral("Willkommen"));

        m_platform.clock->advance(ToastTimer::minimumDisplayMs);
        QCOMPARE(m_info.message(), QString());
    }

    void leavingTheScreenClearsTheOwnersText()
    {
        m_info.setMessage(QStringLiteral("Gespeichert"));
        m_screen->setProperty("ownText", QStringLiteral("Eigener Text"));
        QCOMPARE(toastText("ownToast"), QStringLiteral("Eigener Text"));

        m_screen.reset();
        QCOMPARE(m_info.message(), QString());
        // The error toast had nothing to show, so leaving must not write even an empty text to its
        // owner.
        QCOMPARE(m_failure.writes, 0);
        // Covers the screen's own text as well, whose wait was running when its target went away
        // with the screen.
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void aTextHeldByTheScreenItselfIsClearedToNone()
    {
        m_screen->setProperty("ownText", QStringLiteral("Eigener Text"));
        QCOMPARE(toastText("ownToast"), QStringLiteral("Eigener Text"));

        m_platform.clock->advance(ToastTimer::minimumDisplayMs);
        const QVariant left = m_screen->property("ownText");
        // The property is a var that starts as null. An invalid variant (undefined) and null both
        // count as no text.
        QVERIFY2(!left.isValid() || left.isNull(), qPrintable(left.toString()));
        QCOMPARE(toastText("ownToast"), QString());
    }
};

QUILLMERE_TEST_MAIN(ToastTimerTest)
#include "ToastTimerTest.moc"
