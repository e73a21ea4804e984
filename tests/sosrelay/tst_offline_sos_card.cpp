/*
 * Each test puts a fresh RelayFixture into one state through its remote config, settings, radio or
 * database, then loads the QML card with that fixture's relay as its `relay` property. Checks find
 * the card's items by object name and read their visibility or properties. Switches are worked by
 * invoking `toggled` directly, followed by f.settle() before the outcome is read. cleanup() tears
 * everything down between tests.
 */
#include "RelayFixture.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <optional>

// The offline SOS card: what it shows for the relay's state and what its switches ask of the relay.
class OfflineSOSCardTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_card;
    // The card binds to the fixture's objects, so the fixture lives until the card is gone.
    std::optional<RelayFixture> m_fixture;

    // The reference holds until the next emplace or cleanup().
    RelayFixture &freshFixture() { return m_fixture.emplace(); }

    QQuickItem *showCard(OfflineSOS &relay)
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/SosRelay/qml/OfflineSOSCard.qml")));
        // The relay is set during creation, so the card's bindings already see it when they first
        // run. The created item has no parent, so m_card owns it.
        m_card.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("relay"), QVariant::fromValue<QObject *>(&relay)}})));
        if (!m_card)
            qWarning() << component.errorString();
        return m_card.get();
    }

    QQuickItem *part(const char *name) const { return m_card->findChild<QQuickItem *>(QLatin1String(name)); }
    // False for a missing item as well as a hidden one. isVisible() also counts hidden ancestors.
    bool shown(const char *name) const { return part(name) && part(name)->isVisible(); }

private Q_SLOTS:
    void cleanup()
    {
        // QML objects must be destroyed before the engine that made them.
        m_card.reset();
        m_engine.reset();
        m_fixture.reset();
    }

    void takesNoSpaceWhileUnavailable()
    {
        RelayFixture &f = freshFixture();
        f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, false);
        // Sending is stored as on, yet the remote switch alone must keep the card hidden.
        f.p.settings->setValue(f.key(QStringLiteral("send")), true);
        awaitTask(f.relay->refresh());
        QVERIFY(showCard(*f.relay));
        QVERIFY(!m_card->isVisible());
        // Hiding an item leaves its implicit height unchanged, so this needs its own check.
        QCOMPARE(m_card->implicitHeight(), 0.0);
    }

    void switchesOffHideTheBluetoothLines()
    {
        RelayFixture &f = freshFixture();
        f.p.radio->setState(f.p.radio->thisPhone(), BluetoothState::PoweredOff);
        awaitTask(f.relay->refresh());
        QVERIFY(showCard(*f.relay));
        QVERIFY(m_card->isVisible());
        QVERIFY(m_card->implicitHeight() > 0);
        QVERIFY(!shown("bluetoothLine"));
        QVERIFY(!shown("caveat"));
        QVERIFY(!shown("testMode"));
        QVERIFY(!shown("message"));
    }

    void secondSwitchKeepsTheFirst()
    {
        RelayFixture &f = freshFixture();
        f.start(true, false);
        QVERIFY(showCard(*f.relay));
        QVERIFY(shown("bluetoothLine"));
        // Only receiving is toggled; sendEnabled() below must still be true from start(true,
        // false).
        QVERIFY(QMetaObject::invokeMethod(part("receiveSwitch"), "toggled", Q_ARG(bool, true)));
        f.settle();
        QVERIFY(f.relay->sendEnabled());
        QVERIFY(f.relay->receiveEnabled());
        QCOMPARE(part("receiveSwitch")->property("checked").toBool(), true);
    }

    void testerSeesTestModeAndTheNotice()
    {
        RelayFixture &f = freshFixture();
        f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, false);
        // The role must be stored before refresh(), since the remote switch is off and would
        // otherwise hide the card.
        awaitTask(f.p.database->set(DocumentPath(QStringLiteral("users"), f.uid), {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
        // Without this handler key registration fails, which brings up the message checked below.
        f.p.functions->removeHandler(QStringLiteral("registerSafetyRelayKey"));
        awaitTask(f.relay->refresh());
        QVERIFY(showCard(*f.relay));
        QVERIFY(shown("testMode"));
        QVERIFY(QMetaObject::invokeMethod(part("sendSwitch"), "toggled", Q_ARG(bool, true)));
        f.settle();
        QVERIFY(shown("message"));
        QCOMPARE(part("message")->property("text").toString(),
                 QStringLiteral("Offline SOS could not be set up yet. Please try again with an internet connection."));
    }
};

QUILLMERE_TEST_MAIN(OfflineSOSCardTest)
#include "tst_offline_sos_card.moc"
