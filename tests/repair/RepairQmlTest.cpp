// The repair screen in QML: what the lookup form offers while a lookup is asked and while research
// runs, the hint button's threshold, the database states, and the entry card's parts.
#include "ScriptedRepair.h"
#include "TestRunner.h"

#include "lookup/RepairTexts.h"
#include "lookup/RepairViewModel.h"

#include "components/ControlEdge.h"
#include "theme/AppColor.h"

#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

// Loads the repair screen, its entry card and its mode chip from short QML sources and checks
// which named items are visible and what their properties say. The screen is bound to a real view
// model whose repository and garage are scripted. Answers are queued in the script before the call
// that uses them, and advancing the test clock then lets delayed answers arrive. The card and the
// chip need no view model and get their values as plain properties.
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
    // Declared last, so it is destroyed first; the view inside it must not outlive the view model
    // it points to.
    qmlscreen::Screen screen;

    // The screen with the scripted view model; its first appearance searches once.
    QQuickItem *showRepairView(int mode = 0)
    {
        script->searchAnswers.append(RepairScript::Answer());
        // The view gets the view model as a bare QObject pointer and does not own it, so the
        // screen has to be closed before vm is reset. The cast to QObject makes the variant hold
        // the pointer type that QML accepts.
        return screen.showSource("import QtQuick\nimport Quillmere.Repair\nRepairView {}",
                                 {{QStringLiteral("mode"), mode},
                                  {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(vm.get()))}});
    }

    // The entry goes in as the variant map that toVariantMap() makes, so a key missing there shows
    // up here as a missing part of the card.
    QQuickItem *showCard(const RepairEntry &entry, bool expanded)
    {
        return screen.showSource("import QtQuick\nimport Quillmere.Repair\nRepairEntryCard { width: 360 }",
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
        // The order matters: the view goes before the view model it is bound to, and the view
        // model before the clock jump, so nothing released by the jump can reach a destroyed
        // object through the screen.
        screen.close();
        vm.reset();
        // One day is 86,400,000 ms, far beyond the longest delay scripted here (1000 ms), so
        // sleeping answers wake and their coroutines finish before the next case.
        p.clock->advance(24 * 3600 * 1000);
        QCoreApplication::processEvents();
    }

    void formStaysUsableWhileResearchRuns()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QQuickItem *button = qmlscreen::theVisible(view, QStringLiteral("lookupButton"));
        QVERIFY(button);
        vm->setLookupBrand(QStringLiteral("Voltaro"));
        vm->setLookupModel(QStringLiteral("V1"));
        // Brand and model alone are not enough; the code is the third field the button waits for.
        QVERIFY(!button->property("takesTaps").toBool());
        vm->setLookupCode(QStringLiteral("E77"));
        QVERIFY(button->property("takesTaps").toBool());

        // Asking: the button spins and takes no tap.
        script->lookupAnswers.append({1000, {}, pendingFixture(QStringLiteral("req1")), {}});
        // The probe holds the running task. The lookup runs up to its first wait straight away, so
        // the loading state can be read before the clock moves.
        TaskProbe<void> lookup(vm->lookup());
        QVERIFY(button->property("isLoading").toBool());
        QVERIFY(!button->property("takesTaps").toBool());
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("researchStatus")));

        // Researching: the status box shows, and a new lookup can be started.
        p.clock->advance(1000);
        QVERIFY(lookup.waitDone());
        // The task is done but isLookingUp() stays true for the research. The button therefore
        // cannot depend on that flag alone, or it would stay blocked until the research ends.
        QVERIFY(vm->isLookingUp());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("researchStatus")));
        QVERIFY(button->property("takesTaps").toBool());
    }

    void hintButtonNeedsEightCharacters()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QQuickItem *hint = qmlscreen::theVisible(view, QStringLiteral("hintButton"));
        QVERIFY(hint);
        // Nine characters as typed but six without the blanks around them, so the threshold has to
        // be applied to the trimmed text. The next text has exactly eight.
        vm->setProblemText(QStringLiteral("  bremst\n"));
        QVERIFY(!hint->isEnabled());
        vm->setProblemText(QStringLiteral("quietsch"));
        QVERIFY(hint->isEnabled());
    }

    void databaseStates()
    {
        // Mode 1 starts the screen on the database part instead of the lookup form.
        QQuickItem *view = showRepairView(1);
        QVERIFY(view);
        // The search made on appearance has used up the answer queued by showRepairView, so each
        // answer queued below belongs to the search started right after it.
        QVERIFY(script->searchAnswers.isEmpty());
        // The braces give delay, entries, single entry and failure text, in that order.
        script->searchAnswers.append({0, {}, {}, QStringLiteral("Keine Verbindung")});
        TaskProbe<void> failed(vm->search());
        p.clock->advance(0);
        QVERIFY(failed.waitDone());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("databaseError")));
        // The list is empty in this state too, so the error has to take precedence over the hint
        // that nothing was found.
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("databaseEmpty")));

        script->searchAnswers.append(RepairScript::Answer());
        TaskProbe<void> empty(vm->search());
        p.clock->advance(0);
        QVERIFY(empty.waitDone());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("databaseEmpty")));

        // One entry is loaded first, because a failed reload can only prove that the list is kept
        // when there is something to keep.
        script->searchAnswers.append({0, {repairEntryFixture(QStringLiteral("a"), QStringLiteral("E10"))}, {}, {}});
        TaskProbe<void> listed(vm->search());
        p.clock->advance(0);
        QVERIFY(listed.waitDone());
        // A failed reload keeps the list and says nothing.
        script->searchAnswers.append({0, {}, {}, QStringLiteral("Keine Verbindung")});
        TaskProbe<void> reload(vm->search());
        p.clock->advance(0);
        QVERIFY(reload.waitDone());
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("entryList")));
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("databaseError")));
    }

    void closedCardShowsHeaderChipsAndReportOnly()
    {
        RepairEntry entry = repairEntryFixture(QStringLiteral("a"), QStringLiteral("E10"), QStringLiteral("Controller"));
        // Two equal steps are valid input; the card has to open its details with repeated texts as
        // well.
        entry.solutionSteps = {QStringLiteral("Stecker prüfen"), QStringLiteral("Stecker prüfen")};
        entry.sourceUrl = QStringLiteral("https://example.org/e10");
        QQuickItem *card = showCard(entry, false);
        QVERIFY(card);
        QVERIFY(!qmlscreen::theVisible(card, QStringLiteral("cardDetails")));
        QCOMPARE(qmlscreen::theVisible(card, QStringLiteral("chevron"))->property("name").toString(), QStringLiteral("chevron.down"));
        QVERIFY(qmlscreen::theVisible(card, QStringLiteral("reportButton")));
        // Set on the card already shown, so the details and the chevron must follow the property
        // and not just its initial value.
        card->setProperty("expanded", true);
        QVERIFY(qmlscreen::theVisible(card, QStringLiteral("cardDetails")));
        QCOMPARE(qmlscreen::theVisible(card, QStringLiteral("chevron"))->property("name").toString(), QStringLiteral("chevron.up"));
        // The fixture has an https source but no check time, so the line is still shown and says
        // that no date is stored.
        QCOMPARE(qmlscreen::theVisible(card, QStringLiteral("checkedLine"))->property("text").toString(), QStringLiteral("Kein Prüfdatum hinterlegt."));
        QVERIFY(qmlscreen::theVisible(card, QStringLiteral("sourceLink")));
    }

    void plainHttpSourceShowsNeitherDateNorLink()
    {
        RepairEntry entry = repairEntryFixture(QString(), QStringLiteral("E10"), QStringLiteral("Controller"));
        entry.sourceUrl = QStringLiteral("http://example.org/e10");
        // The check time is set on purpose: the missing date line is then due to the http address
        // and not to a missing date. The scheme is what sets this address apart from the one in
        // the case before.
        entry.checkedAtEpochMillis = 1765000000000;
        QQuickItem *card = showCard(entry, true);
        QVERIFY(card);
        QVERIFY(!qmlscreen::theVisible(card, QStringLiteral("checkedLine")));
        QVERIFY(!qmlscreen::theVisible(card, QStringLiteral("sourceLink")));
        QVERIFY(qmlscreen::theVisible(card, QStringLiteral("caution")));
        // An entry without id cannot be reported.
        QVERIFY(!qmlscreen::theVisible(card, QStringLiteral("reportButton"))->isEnabled());
    }

    // The chosen mode's chip writes its label in the colour made for the brand gradient it lies on,
    // readable at 4.5:1 from end to end in every palette and both appearances.
    void theChosenModeChipReadsOnItsGradient()
    {
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const bool dark : {false, true}) {
                // Palette and appearance are set before the chip is loaded, so each round measures
                // a chip built under its own combination.
                p.settings->setValue(QStringLiteral("quillmere.palette"), palette.rawValue());
                p.setDark(dark);
                QQuickItem *chip = screen.showSource(
                    "import QtQuick\nimport Quillmere.Repair\nRepairModeChip { width: 160; title: 'Datenbank'; symbol: 'books.vertical'; isSelected: true }");
                QVERIFY(chip);
                QQuickItem *label = qmlscreen::visibleWithText(chip, QStringLiteral("Datenbank"));
                QVERIFY(label);
                const QColor written = label->property("color").value<QColor>();
                const LinearGradient fill = AppColor::brandGradient(palette);
                const InterfaceStyle style = dark ? InterfaceStyle::Dark : InterfaceStyle::Light;
                // The label has one flat colour, so it is measured against both ends of the
                // gradient; the weaker of the two ratios decides.
                for (const QColor &behind : {fill.from.color(style), fill.to.color(style)}) {
                    const double ratio = ControlEdge::contrast(written, behind);
                    // 4.5:1 is the WCAG AA minimum for text of normal size. The message names
                    // palette, appearance and both colours, since a bare failure in this loop
                    // would not tell which round broke.
                    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2: %3 on %4 reads at %5:1")
                                                          .arg(palette.rawValue(), dark ? "dark" : "light", written.name(), behind.name())
                                                          .arg(ratio, 0, 'f', 2)));
                }
                // Closed in each round, because cleanup runs once per case and not once per
                // combination.
                screen.close();
            }
        }
    }

    void assistantChipPushesTheChatWithItsBackButton()
    {
        QQuickItem *view = showRepairView();
        QVERIFY(view);
        QVERIFY(!qmlscreen::theVisible(view, QStringLiteral("assistantChat")));
        QQuickItem *chip = qmlscreen::theVisible(view, QStringLiteral("modeAssistant"));
        QVERIFY(chip);
        // Emits the chip's signal directly, so the case depends neither on where the chip lies nor
        // on mouse events.
        QMetaObject::invokeMethod(chip, "tapped");
        // The chat may appear some event loop rounds after the tap, so its visibility is polled;
        // the items inside it can then be read at once.
        QTRY_VERIFY(qmlscreen::theVisible(view, QStringLiteral("assistantChat")));
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("draftField")));
        QVERIFY(qmlscreen::theVisible(view, QStringLiteral("assistantBack")));
    }
};

QUILLMERE_TEST_MAIN(RepairQmlTest)

#include "RepairQmlTest.moc"
