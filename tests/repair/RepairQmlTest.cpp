// The repair screen in QML: what the lookup form offers while a lookup is asked and while research
// runs, the hint button's threshold, the database states, and the entry card's parts.
#include "ScriptedRepair.h"
#include "TestRunner.h"

#include "lookup/RepairTexts.h"
#include "lookup/RepairViewModel.h"

#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

void collectVisibleItems(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            found.append(child);
        collectVisibleItems(child, objectName, found);
    }
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    collectVisibleItems(root, objectName, found);
    return found;
}

QQuickItem *theVisible(QQuickItem *root, const QString &objectName)
{
    const QList<QQuickItem *> found = visibleItems(root, objectName);
    return found.size() == 1 ? found.first() : nullptr;
}

RepairEntry pendingFixture(const QString &requestId)
{
    RepairEntry entry;
    entry.id = requestId;
    entry.lookupPending = true;
    entry.lookupRequestId = requestId;
    return entry;
}

} // namespace

class RepairQmlTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    std::shared_ptr<RepairScript> script;
    std::unique_ptr<RepairViewModel> vm;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;

    QQuickItem *show(const QByteArray &qml, const QVariantMap &properties = {})
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/RepairQmlTest.qml")));
        screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!screen) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(390, 844);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(390, 844));
        window->show();
        return screen.get();
    }

    // The screen with the scripted view model; its first appearance searches once.
    QQuickItem *showRepairView(int mode = 0)
    {
        script->searchAnswers.append(RepairScript::Answer());
        return show("import QtQuick\nimport Quillmere.Repair\nRepairView {}",
                    {{QStringLiteral("mode"), mode}, {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(vm.get()))}});
    }

    QQuickItem *showCard(const RepairEntry &entry, bool expanded)
    {
        return show("import QtQuick\nimport Quillmere.Repair\nRepairEntryCard { width: 360 }",
                    {{QStringLiteral("entry"), entry.toVariantMap()}, {QStringLiteral("expanded"), expanded}});
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        script = std::make_shared<RepairScript>();
        vm = std::make_unique<RepairViewModel>(std::make_shared<ScriptedRepairRepository>(script), std::make_shared<ScriptedGarage>());
    }

    void cleanup()
    {
        screen.reset();
        window.reset();
        engine.reset();
        vm.reset();
        p.clock->advance(24 * 3600 * 1000);
        QCoreApplication::processEvents();
    }

    void formStaysUsableWhileResearchRuns()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QQuickItem *button = theVisible(view, QStringLiteral("lookupButton"));
        QVERIFY(button);
        vm->setLookupBrand(QStringLiteral("Voltaro"));
        vm->setLookupModel(QStringLiteral("V1"));
        QVERIFY(!button->property("takesTaps").toBool());
        vm->setLookupCode(QStringLiteral("E77"));
        QVERIFY(button->property("takesTaps").toBool());

        // Asking: the button spins and takes no tap.
        script->lookupAnswers.append({1000, {}, pendingFixture(QStringLiteral("req1")), {}});
        TaskProbe<void> lookup(vm->lookup());
        QVERIFY(button->property("isLoading").toBool());
        QVERIFY(!button->property("takesTaps").toBool());
        QVERIFY(!theVisible(view, QStringLiteral("researchStatus")));

        // Researching: the status box shows, and a new lookup can be started.
        p.clock->advance(1000);
        QVERIFY(lookup.waitDone());
        QVERIFY(vm->isLookingUp());
        QVERIFY(theVisible(view, QStringLiteral("researchStatus")));
        QVERIFY(button->property("takesTaps").toBool());
    }

    void hintButtonNeedsEightCharacters()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QQuickItem *hint = theVisible(view, QStringLiteral("hintButton"));
        QVERIFY(hint);
        vm->setProblemText(QStringLiteral("  bremst\n"));
        QVERIFY(!hint->isEnabled());
        vm->setProblemText(QStringLiteral("quietsch"));
        QVERIFY(hint->isEnabled());
    }

    void databaseStates()
    {
        QQuickItem *view = showRepairView(1);
        QVERIFY(view);
        QVERIFY(script->searchAnswers.isEmpty());
        script->searchAnswers.append({0, {}, {}, QStringLiteral("Keine Verbindung")});
        TaskProbe<void> failed(vm->search());
        p.clock->advance(0);
        QVERIFY(failed.waitDone());
        QVERIFY(theVisible(view, QStringLiteral("databaseError")));
        QVERIFY(!theVisible(view, QStringLiteral("databaseEmpty")));

        script->searchAnswers.append(RepairScript::Answer());
        TaskProbe<void> empty(vm->search());
        p.clock->advance(0);
        QVERIFY(empty.waitDone());
        QVERIFY(theVisible(view, QStringLiteral("databaseEmpty")));

        script->searchAnswers.append({0, {repairEntryFixture(QStringLiteral("a"), QStringLiteral("E10"))}, {}, {}});
        TaskProbe<void> listed(vm->search());
        p.clock->advance(0);
        QVERIFY(listed.waitDone());
        // A failed reload keeps the list and says nothing.
        script->searchAnswers.append({0, {}, {}, QStringLiteral("Keine Verbindung")});
        TaskProbe<void> reload(vm->search());
        p.clock->advance(0);
        QVERIFY(reload.waitDone());
        QVERIFY(theVisible(view, QStringLiteral("entryList")));
        QVERIFY(!theVisible(view, QStringLiteral("databaseError")));
    }

    void closedCardShowsHeaderChipsAndReportOnly()
    {
        RepairEntry entry = repairEntryFixture(QStringLiteral("a"), QStringLiteral("E10"), QStringLiteral("Controller"));
        entry.solutionSteps = {QStringLiteral("Stecker prüfen"), QStringLiteral("Stecker prüfen")};
        entry.sourceUrl = QStringLiteral("https://example.org/e10");
        QQuickItem *card = showCard(entry, false);
        QVERIFY(card);
        QVERIFY(!theVisible(card, QStringLiteral("cardDetails")));
        QCOMPARE(theVisible(card, QStringLiteral("chevron"))->property("name").toString(), QStringLiteral("chevron.down"));
        QVERIFY(theVisible(card, QStringLiteral("reportButton")));
        card->setProperty("expanded", true);
        QVERIFY(theVisible(card, QStringLiteral("cardDetails")));
        QCOMPARE(theVisible(card, QStringLiteral("chevron"))->property("name").toString(), QStringLiteral("chevron.up"));
        QCOMPARE(theVisible(card, QStringLiteral("checkedLine"))->property("text").toString(), QStringLiteral("Kein Prüfdatum hinterlegt."));
        QVERIFY(theVisible(card, QStringLiteral("sourceLink")));
    }

    void plainHttpSourceShowsNeitherDateNorLink()
    {
        RepairEntry entry = repairEntryFixture(QString(), QStringLiteral("E10"), QStringLiteral("Controller"));
        entry.sourceUrl = QStringLiteral("http://example.org/e10");
        entry.checkedAtEpochMillis = 1765000000000;
        QQuickItem *card = showCard(entry, true);
        QVERIFY(card);
        QVERIFY(!theVisible(card, QStringLiteral("checkedLine")));
        QVERIFY(!theVisible(card, QStringLiteral("sourceLink")));
        QVERIFY(theVisible(card, QStringLiteral("caution")));
        // An entry without id cannot be reported.
        QVERIFY(!theVisible(card, QStringLiteral("reportButton"))->isEnabled());
    }

    void assistantChipPushesTheChatWithItsBackButton()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QVERIFY(!theVisible(view, QStringLiteral("assistantChat")));
        QQuickItem *chip = theVisible(view, QStringLiteral("modeAssistant"));
        QVERIFY(chip);
        QMetaObject::invokeMethod(chip, "tapped");
        QTRY_VERIFY(theVisible(view, QStringLiteral("assistantChat")));
        QVERIFY(theVisible(view, QStringLiteral("draftField")));
        QVERIFY(theVisible(view, QStringLiteral("assistantBack")));
    }
};

QUILLMERE_TEST_MAIN(RepairQmlTest)

#include "RepairQmlTest.moc"
