/*
 * Loads the connection screen from QML and drives it by the object names of its items, with a fake
 * radio and a test clock in place of hardware. A test makes a fixture first, then the screen, then
 * invokes signals or calls the inspector and reads back which parts are visible. Radio replies
 * arrive as the fixture advances its clock, so a check placed straight after a call sees the state
 * before any reply. The engine, the screen and the fixture are members, so cleanup() can release
 * them in a fixed order.
 */
#include "ScooterConnectionView.h"
#include "ScooterFixture.h"
#include "TestRunner.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <optional>

namespace {

// Walks the tree of visual children, because items made by a repeater or view need not be
// reachable through findChild(). Matches come parent first, then siblings in childItems() order;
// the starting item itself is not tested.
void collectItemsNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        // isVisible() is the effective state: an item below a hidden parent counts as hidden even
        // if its own flag is set.
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        collectItemsNamed(child, name, found);
    }
}

} // namespace

// The connection screen: which part shows in each stage, the device filter switch, and the
// connection closing when the screen disappears.
class ScooterConnectionViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_screen;
    // The screen binds to the fixture's objects, so the fixture lives until the screen is gone.
    std::optional<ScooterFixture> m_fixture;

    ScooterFixture &freshFixture() { return m_fixture.emplace(); }

    // The inspector goes in as an initial property, so it is in place before the bindings are
    // first evaluated. Returns null when the component cannot be created, with the QML errors
    // logged; callers check this before using part(). The item stays owned by m_screen.
    QQuickItem *showScreen(ScooterGattInspector &inspector)
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(), scooterConnectionView());
        m_screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("inspector"), QVariant::fromValue<QObject *>(&inspector)}})));
        if (!m_screen)
            qWarning() << component.errorString();
        return m_screen.get();
    }

    QQuickItem *part(const char *name) const { return m_screen->findChild<QQuickItem *>(QLatin1String(name)); }
    // A part that does not exist counts as not shown, so the check works whether the screen hides
    // a part or unloads it.
    bool shown(const char *name) const { return part(name) && part(name)->isVisible(); }

    // Names come in the order of this list, so comparing with a single name also proves that the
    // other four sections are hidden.
    QStringList sectionsShown() const
    {
        QStringList names;
        for (const char *name : {"startSearch", "scanning", "connecting", "connected", "failure"}) {
            if (shown(name))
                names.append(QLatin1String(name));
        }
        return names;
    }

    QStringList deviceLabels() const
    {
        QList<QQuickItem *> labels;
        collectItemsNamed(m_screen.get(), QStringLiteral("deviceLabel"), labels);
        QStringList texts;
        for (QQuickItem *label : labels)
            texts.append(label->property("text").toString());
        return texts;
    }

private Q_SLOTS:
    // Runs after each test function, failed ones included. The explicit order matters: left to the
    // destructor, members go in reverse order of declaration, and the fixture would be destroyed
    // while the screen is still bound to it.
    void cleanup()
    {
        m_screen.reset();
        m_engine.reset();
        m_fixture.reset();
    }

    // No inspector is passed here, so the screen has to supply one. Even after the clock has moved
    // on, the radio has no central for this phone: creating the screen does not start Bluetooth.
    void makesItsOwnInspectorAndStartsNothing()
    {
        ScooterFixture &f = freshFixture();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(), scooterConnectionView());
        m_screen.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_screen, qPrintable(component.errorString()));
        auto *own = m_screen->property("inspector").value<ScooterGattInspector *>();
        QVERIFY(own);
        QCOMPARE(own->stage(), ScooterConnectStage::Idle);
        QCOMPARE(m_screen->property("showAllDevices").toBool(), false);
        f.settle();
        QVERIFY(!f.radio.thisPhone().central());
    }

    void showsOnePartPerStage()
    {
        ScooterFixture &f = freshFixture();
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Ninebot Max"), -55);
        QVERIFY(showScreen(*f.inspector));
        QVERIFY(shown("notice"));
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("startSearch")});

        QVERIFY(QMetaObject::invokeMethod(part("startSearch"), "action"));
        f.settle();
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("scanning")});
        QCOMPARE(deviceLabels(), QStringList{QStringLiteral("Ninebot Max")});
        QVERIFY(!shown("searching"));

        f.inspector->connectTo(scooter.identifier());
        // Checked before the clock moves, since settling would already carry the session on to the
        // connected stage.
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("connecting")});
        f.settle();
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("connected")});
        QList<QQuickItem *> rows;
        collectItemsNamed(m_screen.get(), QStringLiteral("capabilities"), rows);
        QCOMPARE(rows.size(), 6);
        // Row 3 is the battery level: readable and notifying but not writable, hence R and N
        // without a W. Its value is the byte 0x57 printed as hex, not a decimal percentage.
        QCOMPARE(rows.at(3)->property("text").toString(), QStringLiteral("Capabilities: R\u00B7N \u00B7 Last value: 57"));

        QVERIFY(QMetaObject::invokeMethod(part("disconnect"), "activated"));
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("startSearch")});
        // No settle() in between: the link is closed within the disconnect call itself.
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 0);

        f.radio.setState(f.radio.thisPhone(), BluetoothState::Unsupported);
        QVERIFY(QMetaObject::invokeMethod(part("startSearch"), "action"));
        f.settle();
        QCOMPARE(sectionsShown(), QStringList{QStringLiteral("failure")});
        QCOMPARE(part("errorMessage")->property("text").toString(), QStringLiteral("Bluetooth is turned off."));
        QVERIFY(shown("tryAgain"));
    }

    void searchingShowsUntilADevicePassesTheFilter()
    {
        ScooterFixture &f = freshFixture();
        f.radio.addAccessory(QStringLiteral("tag"), std::nullopt, -40, {});
        f.radio.addAccessory(QStringLiteral("scale"), QStringLiteral("Kitchen scale"), -50, {});
        QVERIFY(showScreen(*f.inspector));
        f.inspector->startScan();
        f.settle();
        // Both devices are in the inspector's list, but one has no name and the other no scooter
        // keyword, so the screen still says it is searching.
        QCOMPARE(f.inspector->devices()->rowCount(), 2);
        QVERIFY(shown("searching"));
        QVERIFY(!shown("deviceList"));

        QVERIFY(QMetaObject::invokeMethod(part("showAllSwitch"), "toggled", Q_ARG(bool, true)));
        QVERIFY(!shown("searching"));
        // The nameless tag is entry 0 because -40 dBm is stronger than -50, and its label falls
        // back to the identifier in upper case without braces.
        const QString tagLabel = f.inspector->devices()->entries().at(0).id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(deviceLabels(), QStringList({tagLabel, QStringLiteral("Kitchen scale")}));

        // The switch keeps its position across scans.
        f.inspector->stopScan();
        // A new scan empties the device list, so two labels afterwards mean that both devices were
        // found again and passed the filter.
        f.inspector->startScan();
        f.settle();
        QCOMPARE(deviceLabels().size(), 2);
    }

    void tappingADeviceConnectsToIt()
    {
        ScooterFixture &f = freshFixture();
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Segway"), -55);
        QVERIFY(showScreen(*f.inspector));
        f.inspector->startScan();
        f.settle();
        QList<QQuickItem *> rows;
        collectItemsNamed(m_screen.get(), QStringLiteral("deviceRow"), rows);
        QCOMPARE(rows.size(), 1);
        // The signal belongs to the item around the row and carries the identifier as text, in the
        // same form that the label of a nameless device uses.
        QVERIFY(QMetaObject::invokeMethod(rows.at(0)->parentItem(), "picked",
                                          Q_ARG(QString, scooter.identifier().toString(QUuid::WithoutBraces).toUpper())));
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connecting);
        QCOMPARE(f.inspector->connectedPeripheral().value_or(QUuid()), scooter.identifier());
    }

    void disappearingClosesTheConnection()
    {
        ScooterFixture &f = freshFixture();
        FakeRadio::Device &scooter = f.addScooter(QStringLiteral("Segway"), -55);
        QVERIFY(showScreen(*f.inspector));
        f.connectTo(scooter);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Connected);
        // Hiding the root item stands for leaving the screen. The clock does not move before the
        // checks, so closing must not wait for a radio reply.
        m_screen->setVisible(false);
        QCOMPARE(f.inspector->stage(), ScooterConnectStage::Idle);
        QCOMPARE(f.radio.openConnections(f.radio.thisPhone()), 0);
    }
};

QUILLMERE_TEST_MAIN(ScooterConnectionViewTest)
#include "tst_scooter_connection_view.moc"
