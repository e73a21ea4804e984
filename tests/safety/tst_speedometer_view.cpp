/*
 * Loads the real SpeedometerView.qml from the resources and checks it from outside, through child
 * items found by object name and the requests recorded by the fake location service. Each test
 * installs a TestPlatform, sets language, permission or source on it, and only then calls
 * showCard, because the card acts on these as soon as it appears. After that, prompts are answered
 * and fixes pushed by hand, and the texts are compared directly. The engine and card live in
 * members shared with the helpers and are torn down after every row.
 */
#include "testing/FakeLocationService.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"
#include "TestRunner.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

using Authorization = LocationService::Authorization;

// The speedometer card: which state it shows, in both languages, and that it runs position updates
// only while in sight.
class SpeedometerViewTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the card so that it is destroyed after it: members go in reverse order, and
    // a QML item must not outlive its engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_card;

    // Expects the platform to be installed and no card left from an earlier row. The returned
    // pointer is borrowed, as m_card stays the owner; it is null when the QML fails to load or its
    // root is no QQuickItem, with any component errors logged.
    QQuickItem *showCard()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SpeedometerView.qml")));
        m_card.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_card)
            qWarning() << component.errorString();
        return m_card.get();
    }

    // Needs a loaded card. An unknown object name gives "<missing>", so a renamed item fails the
    // comparison with a readable value instead of crashing.
    QString text(const char *name) const
    {
        auto *item = m_card->findChild<QQuickItem *>(QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    // isVisible reports effective visibility, so the button also counts as hidden while the card
    // itself is. The item has to exist in the tree even when it is not shown.
    bool buttonShown() const
    {
        return m_card->findChild<QQuickItem *>(QStringLiteral("allowLocation"))->isVisible();
    }

private Q_SLOTS:
    // Qt Test runs this after every data row, failed ones included. The card goes before its
    // engine, and the platform goes last so that its services outlast both.
    void cleanup()
    {
        m_card.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void walksFromPermissionToSpeed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("current");
        QTest::newRow("de") << QStringLiteral("de")
                            << QStringLiteral("Für die Geschwindigkeit brauchen wir deinen Standort. Er bleibt auf dem Gerät.")
                            << QStringLiteral("Warte auf GPS-Signal …") << QStringLiteral("Aktuelle Geschwindigkeit");
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringLiteral("We need your location for the speed. It stays on your device.")
                            << QStringLiteral("Waiting for GPS signal …") << QStringLiteral("Current speed");
    }

    void walksFromPermissionToSpeed()
    {
        QFETCH(QString, language);
        QFETCH(QString, explanation);
        QFETCH(QString, waiting);
        QFETCH(QString, current);

        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(language);
        QVERIFY(showCard());

        // Appearing asks the undecided rider; until the answer the card explains.
        QCOMPARE(platform.location->requests(), QStringList{QStringLiteral("whenInUse")});
        QCOMPARE(text("speed"), QStringLiteral("\u2013 km/h"));
        QCOMPARE(text("caption"), explanation);
        QVERIFY(buttonShown());

        // Showing the card left a permission prompt open; this answers it. Access alone brings no
        // speed yet, so the dash stays until the first fix.
        platform.location->answerOpenPrompt(Authorization::AuthorizedWhenInUse);
        QCOMPARE(text("speed"), QStringLiteral("\u2013 km/h"));
        QCOMPARE(text("caption"), waiting);
        QVERIFY(!buttonShown());

        // The last argument is the speed in metres per second: 13.9 * 3.6 = 50.04, shown as 50.
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 13.9));
        QCOMPARE(text("speed"), QStringLiteral("50 km/h"));
        QCOMPARE(text("caption"), current);

        // Withdrawn: the speed is kept but not shown.
        platform.location->presetAuthorization(Authorization::Denied);
        QCOMPARE(text("speed"), QStringLiteral("\u2013 km/h"));
        QCOMPARE(text("caption"), explanation);
        QVERIFY(buttonShown());
    }

    void allowButtonAsksAgainOnlyWhileUndecided_data()
    {
        QTest::addColumn<Authorization>("authorization");
        QTest::addColumn<QStringList>("requests");
        // Two requests: one from the card appearing, one from the button. Once denied, neither of
        // them asks.
        QTest::newRow("undecided") << Authorization::NotDetermined
                                   << QStringList{QStringLiteral("whenInUse"), QStringLiteral("whenInUse")};
        QTest::newRow("denied") << Authorization::Denied << QStringList{};
    }

    void allowButtonAsksAgainOnlyWhileUndecided()
    {
        QFETCH(Authorization, authorization);
        QFETCH(QStringList, requests);

        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(authorization);
        QVERIFY(showCard());
        auto *button = m_card->findChild<QQuickItem *>(QStringLiteral("allowLocation"));
        // Calls the button's action by name, without simulating a touch. invokeMethod returns
        // false if no such method exists, so a rename is caught here.
        QVERIFY(QMetaObject::invokeMethod(button, "action"));
        QCOMPARE(platform.location->requests(), requests);
        QVERIFY(buttonShown());
    }

    // A device without any position source: no permission would help, so the card says what is
    // missing instead of asking for access, in both languages, and offers no button that does nothing.
    void withoutAPositionSourceTheCardSaysSoAndAsksNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Dieses Gerät hat keine Standortquelle.");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("This device has no location source.");
    }

    void withoutAPositionSourceTheCardSaysSoAndAsksNothing()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);

        TestPlatform platform = TestPlatform::install();
        platform.setLanguage(language);
        // Removed before the card loads. The permission is still undecided, which would normally
        // make the card ask on appearing, so the empty request list shows that the missing source
        // is considered first.
        platform.location->removeSource();
        QVERIFY(showCard());
        QCOMPARE(text("speed"), QStringLiteral("\u2013 km/h"));
        QCOMPARE(text("caption"), caption);
        QVERIFY(!buttonShown());
        QCOMPARE(platform.location->requests(), QStringList());
    }

    void updatesRunOnlyWhileInSight()
    {
        TestPlatform platform = TestPlatform::install();
        platform.location->presetAuthorization(Authorization::AuthorizedWhenInUse);
        QVERIFY(showCard());
        // With access already granted, the card skips the permission request and starts updates at
        // once.
        QCOMPARE(platform.location->requests(), QStringList{QStringLiteral("start:best")});
        // Pushed before hiding: 5 m/s is 18 km/h. No further fix follows, so the final check shows
        // that the last speed survives a stop and restart.
        platform.location->pushFix(platform.location->fixNow(48.2, 16.4, 5, 5));

        m_card->setVisible(false);
        QCOMPARE(platform.location->requests().last(), QStringLiteral("stop"));
        m_card->setVisible(true);
        QCOMPARE(platform.location->requests().last(), QStringLiteral("start:best"));
        QCOMPARE(text("speed"), QStringLiteral("18 km/h"));
    }
};

QUILLMERE_TEST_MAIN(SpeedometerViewTest)
#include "tst_speedometer_view.moc"
