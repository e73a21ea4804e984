/*
 * Drives the QML controls with synthetic mouse and key events and checks their signals, visible
 * parts, colours and drawn pixels; the contrast and seal geometry helpers are called directly. For
 * each row init() installs the test platform and then makes an engine and a window. A test sets
 * language or appearance through m_platform, hands show() a piece of QML and gets back the item
 * named `subject`, which tap() and type() then reach through the window. The root item stays in
 * m_item, where tests also find siblings and theme colours. cleanup() takes everything down in the
 * opposite order.
 */
#include "components/ControlEdge.h"
#include "components/SealShape.h"
#include "theme/AppColor.h"
#include "theme/ThemeSettings.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace {

// Pixels of the picture within a small distance of `colour`.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences, with alpha left out. For
            // pure red, (245, 10, 9) gives 10 + 10 + 9 = 29 and counts, while (245, 10, 10) gives
            // 30 and does not.
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) + qAbs(pixel.blue() - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

bool near(const QPointF &a, const QPointF &b)
{
    // An absolute tolerance, because corners computed with sines and cosines miss round values by
    // tiny amounts and a relative one breaks down at a coordinate of 0.
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

// When a test changes the appearance and the palette beneath a menu.
enum class MenuThemeChange { None, BeforeFirstOpening, WhileClosed, WhileOpen };

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(MenuThemeChange)

// The controls on a real (offscreen) window: which taps they take and which parts they show.
class ControlsTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    // Engine, window and item are declared in the order they are made, so that plain member
    // destruction also releases the item first and the engine last.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_item;

    // Shows `body` (QML of one item, given the id `subject`) in a 390-wide window.
    QQuickItem *show(const QByteArray &body)
    {
        QQmlComponent component(m_engine.get());
        // The body is pasted into the root item as it is, so it may declare properties of the root
        // or hold several siblings. The two colour properties let C++ read the theme's colours as
        // QML bindings see them, including after a change of appearance.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Quillmere.Design\nItem { width: 390; height: 600\n"
                          "readonly property color secondaryText: AppColor.textSecondary\n"
                          "readonly property color cardColour: AppColor.card\n"
                          + body + "\n}",
                          QUrl(QStringLiteral("qrc:/ControlsTest.qml")));
        // A QML error makes create() return null, which the cast passes on. The created item does
        // not depend on the component, which ends with this function.
        m_item.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // This sets the visual parent only; ownership stays with m_item, so the item has to be
        // released before the window.
        m_item->setParentItem(m_window->contentItem());
        m_window->show();
        // Taps and grabbed pictures need an exposed window. If it does not appear in time, the
        // null result stops the caller at its QVERIFY.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        // Searches all QObject descendants by objectName, so the subject may sit inside a holder;
        // a body without that name gives null.
        return m_item->findChild<QQuickItem *>(QStringLiteral("subject"));
    }

    void tap(QQuickItem *item, QPointF local = {-1, -1})
    {
        // A negative x stands for "no point given" and selects the centre: a 300 by 52 button is
        // tapped at (150, 26). The y of such a point is not looked at.
        if (local.x() < 0)
            local = QPointF(item->width() / 2, item->height() / 2);
        // The position is worked out once, from where the item is now, and rounded to whole
        // pixels. An item that is still being laid out should settle before it is tapped.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }

    void type(const char *text)
    {
        // Keys go to the window, which passes them to the item with active focus, so the caller
        // has to focus an input first. Characters are sent byte by byte, which suits ASCII text.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_window.get(), *c);
    }

    // Counts the visible items of that name among the visual descendants (Repeater-made items have
    // no QObject parent to find them by).
    static int visibleItemsNamed(QQuickItem *item, const char *name)
    {
        int count = 0;
        for (QQuickItem *child : item->childItems()) {
            // isVisible() includes the ancestors' visibility, so a named item inside a hidden
            // parent is not counted. The item the search starts from is not counted either.
            if (child->isVisible() && child->objectName() == QLatin1String(name))
                ++count;
            count += visibleItemsNamed(child, name);
        }
        return count;
    }

    static QQuickItem *part(QQuickItem *item, const char *name)
    {
        // Follows QObject parents, not visual ones, and returns null when no part has that name.
        return item->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        // The platform is in place before an engine or item exists, so QML made later in the test
        // starts out with its language and appearance.
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("de"));
        m_engine = std::make_unique<QQmlEngine>();
        // Imports such as Quillmere.Design are looked up as modules under this resource path.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 600);
    }

    void cleanup()
    {
        // The item goes while its window and engine still exist, the engine after both, and the
        // platform last. Qt Test runs this after a failed test too, so nothing is carried into the
        // next row.
        m_item.reset();
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void primaryButtonTakesTapsOnlyWhenEnabledAndIdle_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("titleShown");

        // The title depends on loading alone: a disabled button keeps it, and a loading one hides
        // it whether enabled or not.
        QTest::newRow("enabled") << true << false << true << true;
        QTest::newRow("disabled") << false << false << false << true;
        QTest::newRow("loading") << true << true << false << false;
        QTest::newRow("loading and disabled") << false << true << false << false;
    }

    void primaryButtonTakesTapsOnlyWhenEnabledAndIdle()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, loading);
        QFETCH(bool, runs);
        QFETCH(bool, titleShown);

        QQuickItem *button = show("QuillmerePrimaryButton { objectName: 'subject'; width: 300; title: 'Anmelden' }");
        QVERIFY(button);
        // setProperty() on a name the control does not declare only adds a dynamic property
        // without changing the control, so these strings must match the QML exactly.
        button->setProperty("isEnabled", enabled);
        button->setProperty("isLoading", loading);
        // The signal is declared in QML and has no C++ member to point to, hence the string form.
        QSignalSpy actions(button, SIGNAL(action()));

        tap(button);
        QCOMPARE(actions.count(), runs ? 1 : 0);
        QCOMPARE(part(button, "title")->isVisible(), titleShown);
        QCOMPARE(part(button, "activity")->isVisible(), loading);
        // Disabled keeps full opacity; only the colours change.
        QCOMPARE(button->opacity(), 1.0);
    }

    void pressedButtonShrinksAndSpringsBack()
    {
        QQuickItem *button = show("QuillmerePrimaryButton { objectName: 'subject'; width: 300; title: 'Anmelden' }");
        QVERIFY(button);
        QQuickItem *label = part(button, "label");
        // The centre of the 300 by 52 button, taken before the press so that the shrinking label
        // cannot shift the point where it is released.
        const QPoint centre = button->mapToScene(QPointF(150, 26)).toPoint();

        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
        // The scale is animated, so the test polls until it arrives instead of reading it straight
        // after the press.
        QTRY_VERIFY(qAbs(label->scale() - 0.97) < 0.001);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(label->scale(), 1.0);

        // A disabled button gives no pressed feedback.
        button->setProperty("isEnabled", false);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
        // There is no event to wait for when nothing should happen; the pause gives a wrongly
        // started animation time to show.
        QTest::qWait(100);
        QCOMPARE(label->scale(), 1.0);
        // Ends the press, so that no button is still held down when the window goes.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre);
    }

    void secondaryButtonDisabledIsFadedAndIgnoresTaps()
    {
        QQuickItem *button = show(
            "QuillmereSecondaryButton { objectName: 'subject'; width: 300; title: 'Löschen'; isDestructive: true }");
        QVERIFY(button);
        QSignalSpy actions(button, SIGNAL(action()));
        // Kept from the enabled state: the disabled button must still have this colour and show
        // its state through opacity alone.
        const QVariant destructiveColour = part(button, "title")->property("color");

        tap(button);
        QCOMPARE(actions.count(), 1);

        button->setProperty("isEnabled", false);
        tap(button);
        QCOMPARE(actions.count(), 1);
        QCOMPARE(button->opacity(), 0.5);
        QCOMPARE(part(button, "title")->property("color"), destructiveColour);
    }

    // A button that turns into its opposite where it stands ("Sperren" into "Entsperren") takes the
    // first tap of a double tap only, so a double tap does not undo itself; a second tap after the
    // double-tap interval, a tap on a button that stays what it was, and a later tap all count.
    void aButtonThatTurnsInPlaceTakesOneTapOfADoubleTap_data()
    {
        // Read from the platform, so the boundary rows move with its setting. The rows with a 300
        // ms gap expect one tap and therefore need an interval of at least 300 ms.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("turns");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("taken");
        QTest::newRow("0.3 s apart") << QByteArray("QuillmereSecondaryButton") << true << 300 << 1;
        QTest::newRow("a primary button, 0.3 s apart") << QByteArray("QuillmerePrimaryButton") << true << 300 << 1;
        // The interval itself still belongs to the double tap; only a longer gap makes the second
        // tap count.
        QTest::newRow("at the interval") << QByteArray("QuillmereSecondaryButton") << true << interval << 1;
        QTest::newRow("past the interval") << QByteArray("QuillmereSecondaryButton") << true << interval + 100 << 2;
        QTest::newRow("a button that stays") << QByteArray("QuillmereSecondaryButton") << false << 300 << 2;
    }

    void aButtonThatTurnsInPlaceTakesOneTapOfADoubleTap()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, turns);
        QFETCH(int, gapMs);
        QFETCH(int, taken);
        // The flag lives on the root item, which is the button's parent. The first action flips
        // it, so the title changes between the two taps in both kinds of row and only
        // `turnsInPlace` differs.
        QQuickItem *button = show("property bool banned: false\n" + type
                                  + " { objectName: 'subject'; width: 300; title: parent.banned ? 'Entsperren' : 'Sperren'; "
                                    "turnsInPlace: " + (turns ? "true" : "false") + "; onAction: parent.banned = !parent.banned }");
        QVERIFY(button);
        QSignalSpy actions(button, SIGNAL(action()));
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
        // Qt Test's event clock at the first press, from which the gap to the second press is
        // measured.
        const int firstPress = QTest::lastMouseTimestamp;
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre, 60);
        // Qt Test moves its event clock a double-click interval on after each release: the second
        // tap's time is counted from the first press, as a finger's is.
        QTest::lastMouseTimestamp = firstPress;
        // With the clock set back, this press is stamped gapMs after the first one: 300 ms later
        // in the first row, although the first release came 60 ms after its press.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre, gapMs);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre, 60);
        QCOMPARE(actions.count(), taken);

        // The hold ends with the press it held back: the next tap counts.
        tap(button);
        // One more than before in each row: 1 + 1 = 2 where the second tap was held back, 2 + 1 =
        // 3 where it counted.
        QCOMPARE(actions.count(), taken + 1);
    }

    // A button that takes no tap looks so, whichever flag turned it off: its own `isEnabled`, the
    // item's `enabled`, or a container's (a screen disabling a button while a file loads).
    void aButtonThatTakesNoTapLooksDisabled_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("off");
        // Two button types times three ways of turning them off make six rows.
        for (const char *button : {"QuillmerePrimaryButton", "QuillmereSecondaryButton"}) {
            QTest::addRow("%s, isEnabled", button) << QByteArray(button) << QStringLiteral("isEnabled");
            QTest::addRow("%s, enabled", button) << QByteArray(button) << QStringLiteral("enabled");
            QTest::addRow("%s, its container", button) << QByteArray(button) << QStringLiteral("container");
        }
    }

    void aButtonThatTakesNoTapLooksDisabled()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, off);
        // The holder gives the third case an ancestor to disable: in Qt Quick a disabled item
        // disables its children, while the button's own `isEnabled` stays as it was.
        QQuickItem *subject = show("Item { objectName: 'holder'; width: 300; height: 52\n" + button
                                   + " { objectName: 'subject'; width: 300; title: 'Video bearbeiten' } }");
        QVERIFY(subject);
        const bool primary = button == "QuillmerePrimaryButton";
        QQuickItem *title = part(subject, "title");
        // Read while the button is still enabled, to prove later that the primary title really
        // changes colour.
        const QColor enabledTitle = title->property("color").value<QColor>();
        QCOMPARE(subject->opacity(), 1.0);

        if (off == QLatin1String("isEnabled"))
            subject->setProperty("isEnabled", false);
        else if (off == QLatin1String("enabled"))
            subject->setEnabled(false);
        else
            part(m_item.get(), "holder")->setEnabled(false);
        QSignalSpy actions(subject, SIGNAL(action()));
        tap(subject);
        QCOMPARE(actions.count(), 0);
        if (primary) {
            // The disabled primary button: its title in the secondary text colour on the muted surface.
            QCOMPARE(title->property("color").value<QColor>(), m_item->property("secondaryText").value<QColor>());
            QVERIFY(title->property("color").value<QColor>() != enabledTitle);
        } else {
            QCOMPARE(subject->opacity(), 0.5);
        }
    }

    // Menus are drawn in the app's colours: a card in the dark appearance too, their items (a
    // category, "Mark as read", a report reason) in the style's own text in the primary text colour
    // and the highlighted one on its highlight, and a disabled item (the bell's summary line) in the
    // secondary text colour, each readable at 4.5:1 on what lies behind it. A menu made before the
    // rider changes the appearance and the palette follows the change at once, whether it is closed
    // or open at that moment.
    void menuFollowsTheAppearance_data()
    {
        QTest::addColumn<bool>("madeDark");
        QTest::addColumn<MenuThemeChange>("change");
        QTest::newRow("light") << false << MenuThemeChange::None;
        QTest::newRow("dark") << true << MenuThemeChange::None;
        QTest::newRow("made light, dark and winter before it first opens") << false << MenuThemeChange::BeforeFirstOpening;
        QTest::newRow("made light, dark and winter while closed") << false << MenuThemeChange::WhileClosed;
        QTest::newRow("made light, dark and winter while open") << false << MenuThemeChange::WhileOpen;
        QTest::newRow("made dark, light and winter while closed") << true << MenuThemeChange::WhileClosed;
        QTest::newRow("made dark, light and winter while open") << true << MenuThemeChange::WhileOpen;
    }

    void menuFollowsTheAppearance()
    {
        QFETCH(bool, madeDark);
        QFETCH(MenuThemeChange, change);
        // Set before the QML is made, so the menu starts in this appearance and the change comes
        // later.
        m_platform.setDark(madeDark);
        // A menu is a popup and not an item, so the holder exposes it through an alias for C++ to
        // reach. The summary item brings its own text because its colour is measured by name.
        QQuickItem *holder = show(
            "Item { objectName: 'subject'; width: 300; height: 300\n"
            "    property alias menu: menu\n"
            "    QMMenu { id: menu\n"
            "        MenuItem { objectName: 'summary'; text: '2 neue Likes'; enabled: false\n"
            "            contentItem: Text { objectName: 'summaryText'; text: parent.text; color: parent.palette.windowText } }\n"
            "        MenuItem { objectName: 'action'; text: 'Als gelesen markieren' }\n"
            "        MenuItem { objectName: 'highlightedAction'; text: 'Spam' } } }");
        QVERIFY(holder);
        QObject *menu = holder->property("menu").value<QObject *>();
        QVERIFY(menu);
        // Swaps the appearance and the palette together. Each row picks one moment, so this runs
        // once at most and leaves the opposite of `madeDark`.
        const auto changeTheme = [this, madeDark] {
            m_platform.setDark(!madeDark);
            ThemeSettings::current().setPalette(QMPalette::winter);
        };

        if (change == MenuThemeChange::BeforeFirstOpening)
            changeTheme();
        // The menu is opened and closed once first, so its parts have already been shown in the
        // old colours when the theme changes.
        if (change == MenuThemeChange::WhileClosed) {
            QMetaObject::invokeMethod(menu, "open");
            QTRY_VERIFY(menu->property("opened").toBool());
            QMetaObject::invokeMethod(menu, "close");
            // Closing may be animated; waiting until the menu is no longer visible makes sure that
            // the change meets a closed one.
            QTRY_VERIFY(!menu->property("visible").toBool());
            changeTheme();
        }
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        // Index 2 is the third entry, after the summary at 0 and the plain action at 1, so
        // `highlightedAction` becomes the highlighted item.
        menu->setProperty("currentIndex", 2);
        if (change == MenuThemeChange::WhileOpen)
            changeTheme();

        // A row with a change expects the opposite appearance: made light and then changed means
        // that dark is shown.
        const bool shownDark = change == MenuThemeChange::None ? madeDark : !madeDark;
        const InterfaceStyle shown = shownDark ? InterfaceStyle::Dark : InterfaceStyle::Light;
        const QColor card = m_item->property("cardColour").value<QColor>();
        // The root's binding must have followed the change as well; otherwise the contrasts below
        // would be measured against an outdated card colour.
        QCOMPARE(card, AppColor::card().color(shown));
        QQuickItem *background = menu->property("background").value<QQuickItem *>();
        QCOMPARE(background->property("color").value<QColor>(), card);
        QQuickItem *summary = menu->findChild<QQuickItem *>(QStringLiteral("summaryText"));
        QVERIFY(summary);
        const QColor summaryColour = summary->property("color").value<QColor>();
        double opacity = 1;
        // Opacity multiplies down the item tree. A style that fades disabled items would leave the
        // colour value untouched but make the text paler than the contrast computed from it, so
        // the product has to be exactly 1.
        for (const QQuickItem *at = summary; at; at = at->parentItem())
            opacity *= at->opacity();
        QCOMPARE(opacity, 1.0);
        QVERIFY2(ControlEdge::contrast(summaryColour, card) >= 4.5, qPrintable(summaryColour.name() + " on " + card.name()));

        // Reads the colour from the style's own content item; an entry that is not found gives an
        // invalid colour.
        const auto itemText = [menu](const char *name) {
            auto *item = menu->findChild<QQuickItem *>(QLatin1String(name));
            return item ? item->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>() : QColor();
        };
        const QColor actionText = itemText("action");
        QVERIFY2(ControlEdge::contrast(actionText, card) >= 4.5, qPrintable(actionText.name() + " on " + card.name()));
        auto *highlighted = menu->findChild<QQuickItem *>(QStringLiteral("highlightedAction"));
        QVERIFY(highlighted->property("highlighted").toBool());
        QQuickItem *highlight = highlighted->property("background").value<QQuickItem *>();
        // Without a visible highlight the text lies directly on the card, so the contrast is taken
        // against that.
        const QColor behind = highlight && highlight->isVisible() ? highlight->property("color").value<QColor>() : card;
        if (highlight && highlight->isVisible())
            QCOMPARE(behind, AppColor::surfaceMuted().color(shown));
        const QColor highlightedText = itemText("highlightedAction");
        QVERIFY2(ControlEdge::contrast(highlightedText, behind) >= 4.5,
                 qPrintable(highlightedText.name() + " on " + behind.name()));
    }

    void buttonTitlesAreStringTableKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");

        QTest::newRow("German device shows the key") << QStringLiteral("de") << QStringLiteral("Erneut versuchen");
        QTest::newRow("English table entry") << QStringLiteral("en") << QStringLiteral("Try again");
        QTest::newRow("other languages read English") << QStringLiteral("fr") << QStringLiteral("Try again");
    }

    void buttonTitlesAreStringTableKeys()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // The language is chosen before the button exists, so its title is looked up in that
        // language from the start.
        m_platform.setLanguage(language);

        // The second button's title has no table entry; in each of the three languages it has to
        // appear unchanged.
        QQuickItem *button = show("QuillmereSecondaryButton { objectName: 'subject'; title: 'Erneut versuchen' }\n"
                                  "QuillmerePrimaryButton { objectName: 'unknown'; title: 'Kein Eintrag' }");
        QVERIFY(button);
        QCOMPARE(part(button, "title")->property("text").toString(), shown);
        // show() returns the subject only, so its sibling is looked up from the root.
        QQuickItem *unknown = m_item->findChild<QQuickItem *>(QStringLiteral("unknown"));
        QCOMPARE(part(unknown, "title")->property("text").toString(), QStringLiteral("Kein Eintrag"));
    }

    void chipRunsItsActionOnlyWhenItHasOne()
    {
        QQuickItem *chip = show("QuillmereChip { objectName: 'subject'; title: 'Alle' }");
        QVERIFY(chip);
        QSignalSpy actions(chip, SIGNAL(action()));

        tap(chip);
        QCOMPARE(actions.count(), 1);
        // The chip never selects itself.
        QCOMPARE(chip->property("isSelected").toBool(), false);
        // Outside the round end the capsule does not take the tap.
        tap(chip, QPointF(0.5, 0.5));
        // The point rounds to pixel (1, 1), which lies in the chip's bounding rectangle but in the
        // corner cut off by the round end.
        QCOMPARE(actions.count(), 1);

        chip->setProperty("hasAction", false);
        tap(chip);
        QCOMPARE(actions.count(), 1);
    }

    // Only the unselected background changes on a dark surface, and the flag is set in markup.
    void chipOnDarkChangesOnlyTheUnselectedBackground()
    {
        QQuickItem *chip = show("QuillmereChip { objectName: 'subject'; title: 'Noir'; isOnDark: true }");
        QVERIFY(chip);
        QCOMPARE(chip->property("isOnDark").toBool(), true);
        const QColor unselected = part(chip, "background")->property("color").value<QColor>();
        // Black at 45 % opacity; the chip is unselected because `isSelected` is not set in the
        // markup.
        QCOMPARE(unselected, QColor::fromRgbF(0, 0, 0, 0.45));
    }

    void chipGrowsWithItsTitle()
    {
        QQuickItem *chip = show("QuillmereChip { objectName: 'subject'; title: 'Ein sehr langer Titel, der nie gekürzt wird, auch wenn er breit ist' }");
        QVERIFY(chip);
        QQuickItem *title = part(chip, "title");
        // Wider than the whole window, so the chip is not held to the space around it. The next
        // two checks show that the text itself was not shortened either.
        QVERIFY(chip->width() > 390);
        QCOMPARE(title->property("truncated").toBool(), false);
        QCOMPARE(title->width(), title->implicitWidth());
    }

    void searchFieldClearsWithoutSubmitting()
    {
        QQuickItem *field = show("QMSearchField { objectName: 'subject'; width: 300; placeholder: 'Suchen' }");
        QVERIFY(field);
        QSignalSpy submits(field, SIGNAL(submit()));
        QQuickItem *input = part(field, "input");
        QQuickItem *clear = part(field, "clear");
        QVERIFY(!clear->isVisible());

        // The keys typed next reach the input only when it has active focus.
        input->forceActiveFocus();
        type("ab");
        QCOMPARE(field->property("text").toString(), QStringLiteral("ab"));
        QVERIFY(clear->isVisible());

        // Deleting the characters hides the button too.
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QVERIFY(!clear->isVisible());

        type("Simson");
        tap(clear);
        // One tap removes all six characters, and the submit count below shows that clearing is
        // not taken for a search.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!clear->isVisible());
        QCOMPARE(submits.count(), 0);

        // An empty query is still submitted; what it means is the caller's business.
        input->forceActiveFocus();
        // The field was cleared above, so this submits an empty text.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(submits.count(), 1);
    }

    void errorStateOffersRetryOnlyWhenAsked()
    {
        QQuickItem *state = show("ErrorStateView { objectName: 'subject'; width: 390; height: 600; message: 'Laden fehlgeschlagen' }");
        QVERIFY(state);
        QSignalSpy retries(state, SIGNAL(retry()));
        QQuickItem *retry = part(state, "retry");
        // The height before the button is offered; showing it has to add at least its 52 and the
        // gap of 14, 66 in all.
        const double heightWithout = state->implicitHeight();
        QVERIFY(!retry->isVisible());

        state->setProperty("canRetry", true);
        QVERIFY(retry->isVisible());
        QCOMPARE(retry->width(), 220.0);
        // Laid out at the next polish: the button and its gap now take room.
        QTRY_VERIFY(state->implicitHeight() >= heightWithout + 52 + 14);

        // Tapped only after the height has grown, since tap() uses the position the button has at
        // that moment.
        tap(retry);
        QCOMPARE(retries.count(), 1);
    }

    void loadingViewShowsThreePlaceholderRows()
    {
        QQuickItem *loading = show("ContentLoadingView { objectName: 'subject'; anchors.fill: parent }");
        QVERIFY(loading);
        // Counted through the visual tree, so placeholders made by a Repeater are found.
        QCOMPARE(visibleItemsNamed(loading, "placeholderRow"), 3);
    }

    void sectionHeaderIsUpperCaseEverywhere()
    {
        // Turkish casing would turn the i of `istanbul` into a dotted capital İ. The expected text
        // has a plain I, so the header must not follow the device language, and its ß becomes SS.
        m_platform.setLanguage(QStringLiteral("tr"));
        QQuickItem *header = show("QMSectionHeader { objectName: 'subject'; title: 'Hilfe und Kontakt: straße, istanbul' }");
        QVERIFY(header);
        QCOMPARE(header->property("text").toString(), QStringLiteral("HILFE UND KONTAKT: STRASSE, ISTANBUL"));
    }

    void listRowWithoutSubtitleIsSixtyHigh()
    {
        QQuickItem *row = show("QMListRow { objectName: 'subject'; width: 358; icon: 'envelope'; title: 'Feedback'; tint: 'red' }");
        QVERIFY(row);
        QCOMPARE(row->height(), 60.0);

        // Four hundred characters, far more than two lines of a 358-wide row can hold, so the text
        // has to stop at the second line and be cut there.
        row->setProperty("subtitle", QString(QStringLiteral("Sehr lang ")).repeated(40));
        QQuickItem *subtitle = part(row, "subtitle");
        QCOMPARE(subtitle->property("lineCount").toInt(), 2);
        QVERIFY(subtitle->property("truncated").toBool());
    }

    // A long German title keeps every word next to a badge: the badge moves below it instead.
    void listRowBadgeGoesBelowATitleItWouldCut()
    {
        QQuickItem *row = show("QMListRow { objectName: 'subject'; width: 320; icon: 'shield'; tint: 'red'; "
                               "showsChevron: true; badge: 'Beta'; title: 'Fahrt & Sturzerkennung' }");
        QVERIFY(row);
        QQuickItem *title = part(row, "title");
        QQuickItem *badge = part(row, "badge");
        QVERIFY(!title->property("truncated").toBool());
        // A y of at least the title's height means that the badge starts under the title's last
        // line.
        QVERIFY(badge->y() >= title->height());

        // The same row is reused with a short title, which proves that the badge also moves back
        // up. The move may wait for the next layout pass, hence the polling.
        row->setProperty("title", QStringLiteral("Meldungen"));
        QTRY_COMPARE(badge->y(), 0.0);
        // Past the title's width, so the two stand side by side without overlapping.
        QVERIFY(badge->x() > title->width());
    }

    void controlEdgeFollowsContrast_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("behind");
        QTest::addColumn<bool>("needed");

        // QColor made from a six-digit number is opaque: the constructor ignores the missing alpha
        // byte.
        QTest::newRow("muted field on the light backdrop: edge") << QColor(0xECEEF5) << QColor(0xF5F6FA) << true;
        QTest::newRow("muted switch track on a white card: edge") << QColor(0xECEEF5) << QColor(Qt::white) << true;
        QTest::newRow("white on white: edge") << QColor(Qt::white) << QColor(Qt::white) << true;
        // A fully transparent fill shows just what lies behind it, so it cannot be told apart
        // without an edge.
        QTest::newRow("invisible fill: edge") << QColor(0, 0, 0, 0) << QColor(Qt::white) << true;
        QTest::newRow("accent on white: none") << QColor(0x5846E0) << QColor(Qt::white) << false;
        QTest::newRow("black on white: none") << QColor(Qt::black) << QColor(Qt::white) << false;
        // The fill has to be blended before it is compared: black at 128 of 255 over white comes
        // out near grey 127, which stands out clearly.
        QTest::newRow("half-transparent black on white: none") << QColor(0, 0, 0, 128) << QColor(Qt::white) << false;
    }

    void controlEdgeFollowsContrast()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, behind);
        QFETCH(bool, needed);
        QCOMPARE(ControlEdge::needed(fill, behind), needed);
        // A contrast ratio is at least 1, reached when both colours look the same, as with white
        // on white.
        QVERIFY(ControlEdge::contrast(fill, behind) >= 1);
        // Between two opaque colours the ratio does not depend on which lies on top.
        if (fill.alpha() == 255)
            QCOMPARE(ControlEdge::contrast(fill, behind), ControlEdge::contrast(behind, fill));
    }

    // The field's muted fill hardly differs from the light backdrop: it gets the hairline edge there.
    void textFieldShowsAnEdgeWhereItsFillDisappears_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void textFieldShowsAnEdgeWhereItsFillDisappears()
    {
        QFETCH(bool, dark);
        m_platform.setDark(dark);
        QQuickItem *field = show("QuillmereTextField { objectName: 'subject'; width: 300; label: 'E-Mail' }");
        QVERIFY(field);
        auto *background = qvariant_cast<QQuickItem *>(field->property("background"));
        QVERIFY(background);
        const QColor fill = background->property("color").value<QColor>();
        // The colour the field itself takes to be behind it, which is what its edge decision has
        // to be measured against.
        const QColor behind = field->property("surroundings").value<QColor>();
        const bool edged = background->property("border").value<QObject *>()->property("width").toReal() > 0;
        // The dark row takes its expected answer from ControlEdge, so it checks agreement between
        // the two; the light row is also pinned to having an edge.
        QCOMPARE(edged, ControlEdge::needed(fill, behind));
        if (!dark)
            QVERIFY(edged);
    }

    // A filled symbol's inner mark is drawn again whenever the symbol comes back (a tab selected
    // anew), not only the first time.
    void filledSymbolKeepsItsMarkAcrossChanges()
    {
        // Blue symbol, red mark, white ground: the three colours lie far apart, so counting red
        // pixels finds the mark alone.
        QQuickItem *symbol = show("Rectangle { anchors.fill: parent; color: 'white'\n"
                                  "QMSymbol { objectName: 'subject'; name: 'play.rectangle'; size: 96;"
                                  " color: '#0000ff'; cutColor: '#ff0000' } }");
        QVERIFY(symbol);
        const QColor mark(Qt::red);
        // The outlined symbol has no inner mark, which makes zero the starting point.
        QCOMPARE(pixelsOf(m_window->grabWindow(), mark), 0);
        symbol->setProperty("name", QStringLiteral("play.rectangle.fill"));
        QTRY_VERIFY(pixelsOf(m_window->grabWindow(), mark) > 20);
        // Goes away from the filled symbol, over another filled one, and back to it. The short
        // waits leave time for frames in between; without them the changes could merge into one
        // redraw.
        for (const char *name : {"play.rectangle", "text.bubble.fill", "play.rectangle", "play.rectangle.fill"}) {
            symbol->setProperty("name", QString::fromLatin1(name));
            QTest::qWait(20);
        }
        QTRY_VERIFY(pixelsOf(m_window->grabWindow(), mark) > 20);
        symbol->setProperty("name", QStringLiteral("play.rectangle"));
        // The mark must vanish with the filled symbol and not stay behind from an earlier drawing.
        QTRY_COMPARE(pixelsOf(m_window->grabWindow(), mark), 0);
    }

    // Symbols that stand side by side, or stand for two states of one button, must read apart: of
    // the pixels either inks, the two share less than half.
    void symbolsShownTogetherDrawApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("send and share position in a chat's composer") << "paperplane.fill" << "location.fill";
        QTest::newRow("share position, and while a live share runs") << "location.fill" << "location.fill.viewfinder";
        QTest::newRow("the outlined send symbol and share position") << "paperplane" << "location.fill";
    }

    void symbolsShownTogetherDrawApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // At 192 pixels and placed in the window's top left corner, the symbol covers exactly the
        // square that is scanned below.
        QQuickItem *symbol = show("Rectangle { anchors.fill: parent; color: 'white'\n"
                                  "QMSymbol { objectName: 'subject'; size: 192; color: 'black' } }");
        QVERIFY(symbol);
        const auto inkOf = [&](const QString &name) {
            symbol->setProperty("name", name);
            // The new symbol is drawn with a later frame; grabbing at once could still show the
            // previous one.
            QTest::qWait(50);
            const QImage picture = m_window->grabWindow();
            // Filled row by row, so entry y * 192 + x stands for the same pixel in both lists and
            // they can be compared by index.
            QList<bool> ink;
            for (int y = 0; y < 192; ++y) {
                for (int x = 0; x < 192; ++x)
                    ink.append(qGray(picture.pixel(x, y)) < 128);
            }
            return ink;
        };
        const QList<bool> a = inkOf(first);
        const QList<bool> b = inkOf(second);
        int both = 0;
        int either = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            // A bool adds as 0 or 1, so these count the pixels inked in both pictures and in at
            // least one of them.
            both += a[i] && b[i];
            either += a[i] || b[i];
        }
        // Tells two blank pictures apart from symbols that overlap too much.
        QVERIFY(either > 0);
        // With 1000 pixels inked by either, 499 shared ones pass (998 < 1000) and 500 do not.
        QVERIFY2(both * 2 < either, qPrintable(QStringLiteral("%1 of %2 inked pixels shared").arg(both).arg(either)));
    }

    void sealShapeCorners()
    {
        // Outer radius from the shorter side, the first tip at the top edge's centre.
        const QList<QPointF> wide = SealShape::vertices(QRectF(0, 0, 100, 60), 12, 0.84);
        // Twelve points give twelve tips and twelve notches in turn.
        QCOMPARE(wide.size(), 24);
        // The shorter side of 60 gives a radius of 30 around the centre (50, 30), so the first tip
        // lies at y = 30 - 30 = 0.
        QVERIFY(near(wide.first(), QPointF(50, 0)));

        const QList<QPointF> seal = SealShape::vertices(QRectF(0, 0, 20, 20), 12, 0.84);
        const QPointF centre(10, 10);
        for (int i = 0; i < seal.size(); ++i) {
            const QPointF offset = seal[i] - centre;
            const double radius = std::hypot(offset.x(), offset.y());
            // Even entries are tips at 20 / 2 = 10, odd ones notches at 10 * 0.84 = 8.4.
            QVERIFY2(qAbs(radius - (i % 2 == 0 ? 10.0 : 8.4)) < 1e-9, qPrintable(QString::number(i)));
            // 15° apart, clockwise on screen from the top.
            const double degrees = std::fmod(qRadiansToDegrees(std::atan2(offset.y(), offset.x())) + 90 + 360, 360);
            // atan2 starts at the right with y pointing down; adding 90 moves zero to the top, and
            // 360 keeps the value positive for fmod. The tip at the far right has i = 6: 0 + 90 +
            // 360 = 450, which leaves 90 = 15 * 6.
            QVERIFY2(qAbs(degrees - 15.0 * i) < 1e-6, qPrintable(QString::number(i)));
        }

        // No points means an empty list, so a shape without a number of points has no outline
        // either.
        QVERIFY(SealShape::vertices(QRectF(0, 0, 20, 20), 0, 0.84).isEmpty());
        SealShape none;
        QVERIFY(none.closedOutline(QRectF(0, 0, 20, 20)).isEmpty());
        SealShape twelve;
        twelve.setPoints(12);
        twelve.setInnerRatio(0.84);
        const QList<QPointF> closed = twelve.closedOutline(QRectF(0, 0, 20, 20));
        // The 24 corners and the first one once more, which closes the line; the repeated corner
        // is equal to the first.
        QCOMPARE(closed.size(), 25);
        QCOMPARE(closed.last(), closed.first());
    }
};

QUILLMERE_TEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
