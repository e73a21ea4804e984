#include "QmlScreen.h"
#include "TestRunner.h"

#include "components/ControlEdge.h"
#include "testing/FakeSystemAppearance.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"
#include "theme/AppColor.h"
#include "theme/QMPalette.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The colour an item shows: its own colour, faded by its opacity and that of every item around it.
QColor buttonStyleShown(const QQuickItem *item)
{
    QColor color = item->property("color").value<QColor>();
    float alpha = color.alphaF();
    for (const QQuickItem *at = item; at; at = at->parentItem())
        alpha *= float(at->opacity());
    color.setAlphaF(alpha);
    return color;
}

// `top` laid over an opaque `below`.
QColor buttonStyleOver(const QColor &top, const QColor &below)
{
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

} // namespace

// The main button of the safety screens as a rider reads it: a disabled "Fahrt starten" or
// "Kontakt einladen" keeps its faint fill and a label that still reads (3:1).
class SafetyButtonStyleTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;

    // Rows for every palette in both appearances, each without and with the flag `flag` (its row
    // name ends in `whenSet` when it is set).
    static void everyPaletteAndAppearance(const char *flag, const char *whenSet)
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>(flag);
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const bool dark : {false, true}) {
                for (const bool set : {false, true}) {
                    QTest::addRow("%s %s%s", qPrintable(palette.rawValue()), dark ? "dark" : "light", set ? whenSet : "")
                        << palette.rawValue() << dark << set;
                }
            }
        }
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    void aDisabledLabelStaysLegible_data() { everyPaletteAndAppearance("danger", " danger"); }

    void aDisabledLabelStaysLegible()
    {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QFETCH(bool, danger);
        p.settings->setValue(QStringLiteral("quillmere.palette"), palette);
        p.appearance->setDark(dark);

        QQuickItem *button = m_screen.showSource(
            "import QtQuick\nimport Quillmere.Safety\nSafetyPrimaryStyle { width: 320; title: \"Fahrt starten\"; enabled: false }",
            {{QStringLiteral("danger"), danger}});
        QVERIFY(button);
        QQuickItem *label = qmlscreen::theVisible(button, QStringLiteral("buttonLabel"));
        QQuickItem *fill = qmlscreen::theVisible(button, QStringLiteral("buttonFill"));
        QVERIFY(label && fill);

        // The fill stays faint, so the button reads as one that waits; its label does not fade with it.
        const QMPalette shownPalette = *QMPalette::fromRawValue(palette);
        const InterfaceStyle style = dark ? InterfaceStyle::Dark : InterfaceStyle::Light;
        QVERIFY(buttonStyleShown(fill).alphaF() < 0.5);
        for (const QColor &behind : {AppColor::background().color(style), AppColor::card(shownPalette).color(style),
                                     AppColor::surfaceMuted(shownPalette).color(style)}) {
            const QColor fillShown = buttonStyleOver(buttonStyleShown(fill), behind);
            const double ratio = ControlEdge::contrast(buttonStyleOver(buttonStyleShown(label), fillShown), fillShown);
            QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1 over %2").arg(ratio, 0, 'f', 2).arg(behind.name())));
        }
    }

    // Enabled, the label is the Part's: white on the error colour, the palette's on-brand colour on its brand.
    void anEnabledButtonKeepsItsColours()
    {
        p.settings->setValue(QStringLiteral("quillmere.palette"), QStringLiteral("summer"));
        QQuickItem *button = m_screen.showSource(
            "import QtQuick\nimport Quillmere.Safety\nSafetyPrimaryStyle { width: 320; title: \"Fahrt starten\" }");
        QVERIFY(button);
        QQuickItem *label = qmlscreen::theVisible(button, QStringLiteral("buttonLabel"));
        QQuickItem *fill = qmlscreen::theVisible(button, QStringLiteral("buttonFill"));
        QCOMPARE(buttonStyleShown(label).name(QColor::HexArgb), QStringLiteral("#ff2a1200"));
        QCOMPARE(buttonStyleShown(fill).name(QColor::HexArgb), QStringLiteral("#ffff8a3d"));
        button->setProperty("danger", true);
        QCOMPARE(buttonStyleShown(label).name(QColor::HexArgb), QStringLiteral("#ffffffff"));
        QCOMPARE(buttonStyleShown(fill).name(QColor::HexArgb), QStringLiteral("#ffc8233a"));
    }

    // Every palette and appearance, both variants: the label of an enabled button reads at 4.5:1 on
    // its fill ("Stop sharing now" and "Revoke access now" are the danger variant).
    void anEnabledLabelReads_data() { aDisabledLabelStaysLegible_data(); }

    void anEnabledLabelReads()
    {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QFETCH(bool, danger);
        p.settings->setValue(QStringLiteral("quillmere.palette"), palette);
        p.appearance->setDark(dark);

        QQuickItem *button = m_screen.showSource(
            "import QtQuick\nimport Quillmere.Safety\nSafetyPrimaryStyle { width: 320; title: \"Freigabe jetzt beenden\" }",
            {{QStringLiteral("danger"), danger}});
        QVERIFY(button);
        const QColor fill = buttonStyleShown(qmlscreen::theVisible(button, QStringLiteral("buttonFill")));
        QCOMPARE(fill.alphaF(), 1.0f);
        const double ratio =
            ControlEdge::contrast(buttonStyleOver(buttonStyleShown(qmlscreen::theVisible(button, QStringLiteral("buttonLabel"))), fill), fill);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // The SOS button's words on its disc read at the 4.5:1 of body text: "SOS" and the fainter
    // "Hold" (15 px) on the red face from its top to its bottom, and the disabled button's words, not
    // white on a light disc, on it.
    void theSosButtonsWordsRead_data() { everyPaletteAndAppearance("enabled", " enabled"); }

    void theSosButtonsWordsRead()
    {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        p.settings->setValue(QStringLiteral("quillmere.palette"), palette);
        p.appearance->setDark(dark);

        QQuickItem *button = m_screen.showSource("import QtQuick\nimport Quillmere.Safety\nSosHoldButton { width: 320 }",
                                                 {{QStringLiteral("enabled"), enabled}});
        QVERIFY(button);
        QQuickItem *sos = qmlscreen::theVisible(button, QStringLiteral("sosLabel"));
        QQuickItem *hold = qmlscreen::theVisible(button, QStringLiteral("holdLabel"));
        QVERIFY(sos && hold);
        const InterfaceStyle style = dark ? InterfaceStyle::Dark : InterfaceStyle::Light;
        const QList<QColor> faces = enabled ? QList<QColor>{AppColor::signalGradient().from.color(style),
                                                            AppColor::signalGradient().to.color(style)}
                                            : QList<QColor>{AppColor::surfaceMuted(*QMPalette::fromRawValue(palette)).color(style)};
        for (const QColor &face : faces) {
            for (QQuickItem *label : {sos, hold}) {
                const double ratio = ControlEdge::contrast(buttonStyleOver(buttonStyleShown(label), face), face);
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2:1 on %3")
                                                        .arg(label->property("text").toString())
                                                        .arg(ratio, 0, 'f', 2)
                                                        .arg(face.name())));
            }
        }
    }
};

QUILLMERE_TEST_MAIN(SafetyButtonStyleTest)
#include "tst_safety_button_style.moc"
