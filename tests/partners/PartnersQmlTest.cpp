// The screens in QML: the SOS administration hosts the panels, whose "Freigabe speichern" waits for
// a successful load of the current opening; the community tools show their mode's section; the
// moderation console opens the badges of a rider on its own stack.
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "localserver/LocalPartnerFunctions.h"
#include "safetyadmin/SafetyAdminPanelsModel.h"

#include "testing/TestClock.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

// Shows whole QML screens against the embedded backend and checks which named items are visible
// and enabled. open() returns the root item, and from there the tests reach the models and
// properties behind the screen. Loading runs in the event loop, so the tests wait with waitUntil()
// before they look at its results. cleanup() closes the screen before it uninstalls the platform,
// so nothing on screen outlives the platform it was opened on.
class PartnersQmlTest : public QObject
{
    Q_OBJECT

private:
    PartnersFixture f;
    qmlscreen::Screen screen;

    // Callers verify the returned item before they use it, since everything after that is looked
    // up from it.
    QQuickItem *open(const QString &file, const QVariantMap &properties = {})
    {
        return screen.showFile(QUrl(file), properties, 2400);
    }

private Q_SLOTS:
    void init()
    {
        f.start(QStringLiteral("ADMIN"));
        // Needs the platform that start() installs, because its functions, database and clock are
        // dereferenced here.
        registerLocalPartnerFunctions(*f.platform.functions, *f.platform.database, *f.platform.clock);
    }

    void cleanup()
    {
        screen.close();
        Platform::uninstall();
    }

    void theSaveWaitsForASuccessfulLoadOfTheOpening()
    {
        QQuickItem *control = open(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyControlView.qml"));
        QVERIFY(control);
        // The panels' page comes once its type has loaded in the background.
        SafetyAdminPanelsModel *panels = nullptr;
        // The search is repeated on each pass and assigns panels as it goes, so the pointer is set
        // once the wait succeeds.
        QVERIFY2(waitUntil([&] { return (panels = control->findChild<SafetyAdminPanelsModel *>()) != nullptr; }),
                 "the SOS administration shows the panels");

        // Armed before the panel opens, because opening it starts the load that is meant to fail.
        f.platform.functions->failNext(BackendCode::Unavailable);
        panels->startToggleSafety();
        // Not being busy is also true before the load begins; the message shows that it has run
        // and failed.
        QVERIFY(waitUntil([&] { return !panels->vm()->busy() && !panels->vm()->message().isEmpty(); }));
        const QList<QQuickItem *> save = qmlscreen::visibleItems(control, QStringLiteral("saveSettings"));
        QCOMPARE(save.size(), 1);
        QVERIFY(!save.at(0)->isEnabled());
        QCOMPARE(qmlscreen::visibleItems(control, QStringLiteral("settingsNotLoaded")).size(), 1);

        panels->startToggleSafety(); // closed
        panels->startToggleSafety(); // opened again, and loaded
        // The panel was still open after the failure, hence the two toggles. The failure was used
        // up by the first load, so this one succeeds.
        QVERIFY(waitUntil([&] { return panels->settingsLoaded(); }));
        // This is the item found before the reload, so the same button goes from disabled to
        // enabled.
        QVERIFY(save.at(0)->isEnabled());
        QVERIFY(qmlscreen::visibleItems(control, QStringLiteral("settingsNotLoaded")).isEmpty());
    }

    void eachModeShowsItsOwnSection_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("name") << QStringLiteral("name") << QString() << QStringList{QStringLiteral("nameField"), QStringLiteral("saveName")};
        QTest::newRow("blocked, with nobody blocked") << QStringLiteral("blocked") << QString() << QStringList{QStringLiteral("noneBlocked")};
        QTest::newRow("badges from the settings menu") << QStringLiteral("badges") << QString() << QStringList{QStringLiteral("createBadge")};
        // With a rider as target, the button to create a badge must be absent, unlike in the row
        // before.
        QTest::newRow("badges of a rider") << QStringLiteral("badges") << QStringLiteral("mara") << QStringList();
    }

    void eachModeShowsItsOwnSection()
    {
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QFETCH(QStringList, sections);
        f.answer(QStringLiteral("getProfileBadges"), QVariantMap{});
        QQuickItem *tools = open(QStringLiteral("qrc:/qt/qml/Quillmere/Partners/qml/CommunityToolsView.qml"),
                                 {{QStringLiteral("mode"), mode}, {QStringLiteral("targetUid"), target},
                                  {QStringLiteral("user"), QVariantMap{{QStringLiteral("username"), QStringLiteral("rider")}}}});
        QVERIFY(tools);
        QVERIFY(waitUntil([&] { return !tools->property("vm").value<QObject *>()->property("busy").toBool(); }));
        // Each row looks for all three items, so a section that should be hidden counts too: in
        // name mode nameField must appear once and the other two not at all.
        for (const QString &section : {QStringLiteral("nameField"), QStringLiteral("noneBlocked"), QStringLiteral("createBadge")})
            QCOMPARE(qmlscreen::visibleItems(tools, section).size(), sections.contains(section) ? 1 : 0);
        // The draft takes over the user's name in name mode only and is empty in the others.
        QCOMPARE(tools->property("draft").toString(), mode == QLatin1String("name") ? QStringLiteral("rider") : QString());
    }
};

QUILLMERE_TEST_MAIN(PartnersQmlTest)
#include "PartnersQmlTest.moc"
