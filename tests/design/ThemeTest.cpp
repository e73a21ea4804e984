/*
 * Checks the colour tokens, the palette and appearance choices, the settings object behind them
 * and what QML sees of it all. A typical test writes a raw value into the test platform's
 * settings, or goes through ThemeSettings, then reads tokens back and compares them as "#AARRGGBB"
 * text. The contrast tests work differently: their _data slots list pairs of colours for each
 * palette and appearance, with translucent layers blended beforehand, and the test slot holds each
 * pair to a minimum ratio. State is shared only through m_platform, which is installed before each
 * run of a test and uninstalled after it.
 */
#include "TestRunner.h"
#include "components/ControlEdge.h"
#include "theme/AppColor.h"
#include "theme/AppearanceSetting.h"
#include "theme/Metrics.h"
#include "theme/QMPalette.h"
#include "theme/ThemeSettings.h"

#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string_view>

// Lets Qt's meta-type system carry the style, which the InterfaceStyle test column further down is
// stored through. The macro has to stand at global scope, so it can't move into the namespace
// below.
Q_DECLARE_METATYPE(InterfaceStyle)

namespace {

// "#AARRGGBB" of a token in one appearance.
QString argb(const DynamicColor &color, InterfaceStyle style)
{
    // Alpha comes first and is part of the text, so a wrong opacity fails a comparison as surely
    // as a wrong hue. An opaque colour starts with "#ff".
    return color.color(style).name(QColor::HexArgb);
}

// For values read from QML properties. A variant that holds no colour converts to a default
// QColor, so a mistyped property name shows up as a wrong colour and not as an error.
QString argb(const QVariant &color)
{
    return color.value<QColor>().name(QColor::HexArgb);
}

// `top` laid over an opaque `below`: what the eye sees of a translucent fill.
QColor themeComposed(const QColor &top, const QColor &below)
{
    // Each channel is mixed by the top colour's alpha: white at 0.85 over black gives 0.85. The
    // alpha of `below` is ignored and the result is opaque, so a translucent lower layer must
    // itself be composed first.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// Replaces the alpha and does not multiply it, so 1 makes a translucent colour solid and 0.5 makes
// an opaque one half transparent. The argument is a copy; the caller's colour is unchanged.
QColor themeWithAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The tests write and read raw values under these two keys, past ThemeSettings, so they must stay
// equal to the keys the theme itself uses. Renaming a key there without changing it here makes
// stored choices look absent.
const QString themePaletteKey = QStringLiteral("quillmere.palette");
const QString appearanceKey = QStringLiteral("quillmere.appearance");

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots, which supply
// rows to the slot of the same name. A _data slot runs before init() is called for its first row,
// so the row builders below pass the palette to the tokens as an argument and do not store it.
class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, not just once per test slot. Tests that expect the defaults
    // depend on no stored choice being left over from the row before.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void paletteComesFromTheStoredName_data()
    {
        // A QVariant column lets text, a number and "nothing stored" share one table. The palette
        // travels as an int, which needs no meta-type declaration of its own.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("palette");

        QTest::newRow("nothing") << QVariant() << int(QMPalette::nightfall);
        // A variant holding an empty string is still valid, so this row does write to the
        // settings, unlike the one above it.
        QTest::newRow("empty") << QVariant(QString()) << int(QMPalette::nightfall);
        QTest::newRow("nightfall") << QVariant(QStringLiteral("nightfall")) << int(QMPalette::nightfall);
        QTest::newRow("summer") << QVariant(QStringLiteral("summer")) << int(QMPalette::summer);
        QTest::newRow("autumn") << QVariant(QStringLiteral("autumn")) << int(QMPalette::autumn);
        QTest::newRow("winter") << QVariant(QStringLiteral("winter")) << int(QMPalette::winter);
        // Names match exactly, with no case folding and no trimming. Whatever fails to match falls
        // back to nightfall, the same result as storing nothing.
        QTest::newRow("initial capital") << QVariant(QStringLiteral("Autumn")) << int(QMPalette::nightfall);
        QTest::newRow("all capitals") << QVariant(QStringLiteral("WINTER")) << int(QMPalette::nightfall);
        QTest::newRow("padded") << QVariant(QStringLiteral(" summer")) << int(QMPalette::nightfall);
        QTest::newRow("unknown") << QVariant(QStringLiteral("sunset")) << int(QMPalette::nightfall);
        // A stored number isn't taken as a position: 2 is autumn's index in allCases(), yet the
        // result is nightfall.
        QTest::newRow("not text") << QVariant(qint64(2)) << int(QMPalette::nightfall);
    }

    void paletteComesFromTheStoredName()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, palette);

        // An invalid variant stands for "never stored", so the key is left untouched for that row.
        if (stored.isValid())
            QVERIFY(m_platform.settings->setValue(themePaletteKey, stored));
        QCOMPARE(int(QMPalette::current()), palette);
        // Checks a second path to the same choice: brandGradient() without an argument has to pick
        // the stored palette by itself, and its ends must be that palette's brandStart and
        // brandEnd.
        const QMPalette expected = QMPalette::Value(palette);
        QCOMPARE(AppColor::brandGradient().from, AppColor::fixed(expected.colors().brandStart));
        QCOMPARE(AppColor::brandGradient().to, AppColor::fixed(expected.colors().brandEnd));
    }

    void rawValuesMatchExactly()
    {
        for (const QMPalette palette : QMPalette::allCases())
            QCOMPARE(QMPalette::fromRawValue(palette.rawValue()), std::optional<QMPalette>(palette));
        // An unknown name gives an empty optional here; the fallback to nightfall is seen only in
        // current(). Callers of fromRawValue() can therefore tell a bad name from a real
        // nightfall.
        QCOMPARE(QMPalette::fromRawValue(QStringLiteral("Summer")), std::nullopt);
        // The order is part of the check, so adding or moving a palette means updating this list.
        const QList<QMPalette> order{QMPalette::nightfall, QMPalette::summer, QMPalette::autumn, QMPalette::winter};
        QCOMPARE(QMPalette::allCases(), order);
        QCOMPARE(QMPalette(QMPalette::winter).rawValue(), QStringLiteral("winter"));
    }

    // The palette colours other screens rely on, per palette: light and dark accent, the dark card
    // and surface, the colour on the brand and the two ends of the brand gradient.
    void paletteTokensFollowThePalette_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nightfall") << "nightfall"
                                   << QStringList{"#ff5846e0", "#ffa99dff", "#ff12141c", "#ff1b1e2a", "#ffffffff",
                                                  "#ff6656f7", "#ff3b6fe0"};
        QTest::newRow("summer") << "summer"
                                << QStringList{"#ffb24a00", "#ffffb27a", "#ff0f171b", "#ff17242b", "#ff2a1200",
                                               "#ffff8a3d", "#ffffc247"};
        QTest::newRow("autumn") << "autumn"
                                << QStringList{"#ff9a4414", "#fff2a56a", "#ff17120f", "#ff211a15", "#ff2a1000",
                                               "#ffd9622b", "#ffe8a33d"};
        QTest::newRow("winter") << "winter"
                                << QStringList{"#ff1c6aa8", "#ff9ad4ff", "#ff0f151c", "#ff17202b", "#ff04202f",
                                               "#ff56aef2", "#ffa9dcff"};
    }

    void paletteTokensFollowThePalette()
    {
        QFETCH(QString, palette);
        QFETCH(QStringList, expected);

        // Written straight to the settings, without ThemeSettings, so the tokens must look the
        // palette up when they are asked for.
        m_platform.settings->setValue(themePaletteKey, palette);
        const auto light = InterfaceStyle::Light;
        const auto dark = InterfaceStyle::Dark;
        // The entries must stand in the same order as in the rows above, since the lists are
        // compared index by index. The brand gradient's ends are each sampled in one appearance
        // only, the start in dark and the end in light.
        const QStringList actual{
            argb(AppColor::accent(), light),        argb(AppColor::accent(), dark),
            argb(AppColor::card(), dark),           argb(AppColor::surfaceMuted(), dark),
            argb(AppColor::onBrand(), light),       argb(AppColor::brandGradient().from, dark),
            argb(AppColor::brandGradient().to, light),
        };
        QCOMPARE(actual, expected);
        // What does not change with the palette, and the tokens that are the same colour by another name.
        QCOMPARE(argb(AppColor::card(), light), QStringLiteral("#ffffffff"));
        QCOMPARE(argb(AppColor::surface(), light), QStringLiteral("#ffeceef5"));
        // The list above reads onBrand in light only; this line extends the result to dark. The
        // comparisons after it work on whole tokens where no style is named.
        QCOMPARE(AppColor::onBrand().dark, AppColor::onBrand().light);
        QCOMPARE(AppColor::paletteAccent(), AppColor::accent());
        QCOMPARE(argb(AppColor::onAccent(), light), QStringLiteral("#ffffffff"));
        QCOMPARE(AppColor::surface(), AppColor::surfaceMuted());
        QCOMPARE(AppColor::brand(), AppColor::brandGradient().from);
    }

    // Text a rider must read (safety warnings, errors, destructive actions, error toasts) reads at the
    // 4.5:1 of body text on every surface it is drawn on, in both appearances.
    void alertingTextIsReadable_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("shown");
        const QColor white(Qt::white);
        // Ten rows for each palette and appearance: three for each of the three surfaces, plus the
        // tinted notice on the background. With four palettes and two appearances that makes 80.
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const InterfaceStyle style : {InterfaceStyle::Light, InterfaceStyle::Dark}) {
                const char *name = style == InterfaceStyle::Light ? "light" : "dark";
                // addRow() formats the row name at once, as printf would, so the pointer into this
                // array is needed only during the calls in this iteration.
                const QByteArray where = palette.rawValue().toUtf8() + ' ' + name;
                // The pair keeps its name as a const char pointer, which is why the test for
                // "background" below goes through string_view: that compares the characters, where
                // == on the pointers would compare addresses.
                for (const auto &[surface, color] : {std::pair{"background", AppColor::background()},
                                                     std::pair{"card", AppColor::card(palette)},
                                                     std::pair{"muted surface", AppColor::surfaceMuted(palette)}}) {
                    const QColor behind = color.color(style);
                    QTest::addRow("warning text on the %s %s", where.constData(), surface)
                        << AppColor::warningText().color(style) << behind;
                    QTest::addRow("error text on the %s %s", where.constData(), surface)
                        << AppColor::errorText().color(style) << behind;
                    // A notice on the error colour's faint tint over the page (the hazard screen's
                    // riding notice).
                    if (std::string_view(surface) == "background")
                        QTest::addRow("error text on the error tint over the %s %s", where.constData(), surface)
                            << AppColor::errorText().color(style)
                            << themeComposed(themeWithAlpha(AppColor::error().color(style), 0.15), behind);
                    // Blended with the surface first, because the ratio is taken between two flat
                    // colours. For a fill with alpha 1 the blend simply returns the fill.
                    QTest::addRow("white on an error toast over the %s %s", where.constData(), surface)
                        << white << themeComposed(AppColor::errorFill().color(style), behind);
                }
            }
        }
    }

    void alertingTextIsReadable()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, shown);
        const double ratio = ControlEdge::contrast(text, shown);
        // The message is rounded to two decimals but the check is not: a ratio of 4.496 fails and
        // is reported as "4.50:1".
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // Every text or symbol colour the tokens pair with a fill, in every palette and both appearances,
    // reads at the 4.5:1 of body text on it.
    void textOnColouredFillsIsReadable_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("shown");
        // The rows named "white" take the light value of the onMedia token and not a literal
        // white, so a change to that token is measured here as well.
        const QColor white = AppColor::onMedia().light.toColor();
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const InterfaceStyle style : {InterfaceStyle::Light, InterfaceStyle::Dark}) {
                const QByteArray where = palette.rawValue().toUtf8() + (style == InterfaceStyle::Light ? " light" : " dark");
                const char *at = where.constData();
                // Fixes the appearance for the whole iteration, so a text colour of one appearance
                // can't be paired with a fill of the other.
                const auto colour = [style](const DynamicColor &token) { return token.color(style); };
                // Primary buttons, selected chips, the rider's chat bubbles: anywhere along the brand
                // gradient, and the safety screens' solid brand button.
                const LinearGradient brand = AppColor::brandGradient(palette);
                const QColor start = colour(brand.from);
                const QColor end = colour(brand.to);
                const QColor onBrand = colour(AppColor::onBrand(palette));
                QTest::addRow("on-brand on the gradient's start, %s", at) << onBrand << start;
                // The end colour at half opacity over the start is the average of the two. For
                // nightfall, red 0x66 (102) and 0x3b (59) meet at about 80. Checking the ends
                // alone would say nothing about the colours between them.
                QTest::addRow("on-brand on the gradient's middle, %s", at) << onBrand << themeComposed(themeWithAlpha(end, 0.5), start);
                QTest::addRow("on-brand on the gradient's end, %s", at) << onBrand << end;
                // brand() equals the gradient's start today, as paletteTokensFollowThePalette
                // checks, so this repeats the first pair. It begins to matter once the two tokens
                // differ.
                QTest::addRow("on-brand on the solid brand, %s", at) << onBrand << colour(AppColor::brand(palette));
                // The assistant's rider bubbles, the sticker picker's chosen tab, the ride check's
                // ticks, the count on map markers.
                QTest::addRow("on-accent on the accent, %s", at) << colour(AppColor::onAccent()) << colour(AppColor::accent(palette));
                // The SOS button's face: "SOS" in white, "Hold" in white at 85 %, top to bottom.
                const QColor faceTop = colour(AppColor::signalGradient().from);
                const QColor faceBottom = colour(AppColor::signalGradient().to);
                // The middle of the face is found as for the brand gradient: the bottom colour at
                // half opacity over the top one.
                for (const auto &[edge, face] : {std::pair{"top", faceTop},
                                                std::pair{"middle", themeComposed(themeWithAlpha(faceBottom, 0.5), faceTop)},
                                                std::pair{"bottom", faceBottom}}) {
                    QTest::addRow("SOS on the face's %s, %s", edge, at) << white << face;
                    // The word is translucent, so its visible colour depends on what lies under it
                    // and is blended anew for each part of the face. Where a channel of the face
                    // is 0 the word shows 0.85, and where it is 1 the word shows 1.
                    QTest::addRow("Hold on the face's %s, %s", edge, at) << themeComposed(themeWithAlpha(white, 0.85), face) << face;
                }
                // The danger buttons ("Stop sharing now", "Revoke access now"), the lists' swiped
                // Delete, the chat's unread count.
                QTest::addRow("white on the signal fill, %s", at) << white << colour(AppColor::signalFill());
                QTest::addRow("white on the heart fill, %s", at) << white << colour(AppColor::heartFill());
                // These two fills have text colours of their own, so they are not measured against
                // white like the signal and heart fills.
                QTest::addRow("on-green on the verified green, %s", at)
                    << colour(AppColor::onVerifiedGreen()) << colour(AppColor::verifiedGreen());
                QTest::addRow("on-gold on the gold, %s", at) << colour(AppColor::onGold()) << colour(AppColor::gold());
                // Text on the page and on the app's surfaces: the primary colour, and the secondary one
                // (the feed header's unselected tabs on the posts tab, the disabled SOS button's words,
                // the bell's summary line in its menu).
                const QColor solidGlass = themeWithAlpha(colour(AppColor::glassFill(palette)), 1);
                // Three text colours on four surfaces give twelve rows for each palette and
                // appearance. A new text or surface token gets its contrast checked only when it
                // is added here.
                for (const auto &[surface, fill] : {std::pair{"background", colour(AppColor::background())},
                                                   std::pair{"card", colour(AppColor::card(palette))},
                                                   std::pair{"muted surface", colour(AppColor::surfaceMuted(palette))},
                                                   std::pair{"solid glass", solidGlass}}) {
                    QTest::addRow("primary text on the %s, %s", surface, at) << colour(AppColor::textPrimary()) << fill;
                    QTest::addRow("secondary text on the %s, %s", surface, at) << colour(AppColor::textSecondary()) << fill;
                    QTest::addRow("a tab bar label on the %s, %s", surface, at) << colour(AppColor::barLabel()) << fill;
                }
                // The running ride card: the accent's faint tint on the card colour.
                const QColor rideCard =
                    themeComposed(themeWithAlpha(colour(AppColor::accent(palette)), 0.14), colour(AppColor::card(palette)));
                QTest::addRow("secondary text on the ride card, %s", at) << colour(AppColor::textSecondary()) << rideCard;
                QTest::addRow("error text on the ride card, %s", at) << colour(AppColor::errorText()) << rideCard;
            }
        }
    }

    void textOnColouredFillsIsReadable()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, shown);
        // The same 4.5 limit as in alertingTextIsReadable, but written out separately, so a change
        // to one does not reach the other.
        const double ratio = ControlEdge::contrast(text, shown);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // A switch reads at the 3:1 of a control against every surface it lies on, in every palette and
    // both appearances: off by its outline and knob in the control edge's grey (and that knob against
    // its own track), on by the accent track (and its knob in the colour on the accent).
    void switchesReadAgainstWhatLiesAroundThem_data()
    {
        QTest::addColumn<QColor>("mark");
        QTest::addColumn<QColor>("shown");
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const InterfaceStyle style : {InterfaceStyle::Light, InterfaceStyle::Dark}) {
                const QByteArray where = palette.rawValue().toUtf8() + (style == InterfaceStyle::Light ? " light" : " dark");
                const char *at = where.constData();
                const auto colour = [style](const DynamicColor &token) { return token.color(style); };
                // The edge grey takes no palette, so one grey per appearance has to stand out from
                // the surfaces of all four palettes. The accent changes with each.
                const QColor edge = colour(AppColor::controlEdge());
                const QColor accent = colour(AppColor::accent(palette));
                const QColor solidGlass = themeWithAlpha(colour(AppColor::glassFill(palette)), 1);
                // Glass appears twice on purpose: once made solid, and once at its real opacity as
                // seen over the page background. The two blend to different colours, so passing on
                // one does not imply passing on the other.
                for (const auto &[surface, fill] : {std::pair{"background", colour(AppColor::background())},
                                                   std::pair{"card", colour(AppColor::card(palette))},
                                                   std::pair{"muted surface", colour(AppColor::surfaceMuted(palette))},
                                                   std::pair{"solid glass", solidGlass},
                                                   std::pair{"glass over the background",
                                                             themeComposed(colour(AppColor::glassFill(palette)),
                                                                           colour(AppColor::background()))}}) {
                    QTest::addRow("an off switch's outline on the %s, %s", surface, at) << edge << fill;
                    QTest::addRow("an on switch's track on the %s, %s", surface, at) << accent << fill;
                }
                // The off track is the muted surface, so these are the same two colours as in the
                // outline row for that surface. The separate name tells which part of the switch
                // is meant when it fails.
                QTest::addRow("an off switch's knob on its track, %s", at) << edge << colour(AppColor::surfaceMuted(palette));
                // textOnColouredFillsIsReadable already holds this pair to 4.5; here it only needs
                // the lower limit for controls.
                QTest::addRow("an on switch's knob on its track, %s", at) << colour(AppColor::onAccent()) << accent;
            }
        }
    }

    void switchesReadAgainstWhatLiesAroundThem()
    {
        QFETCH(QColor, mark);
        QFETCH(QColor, shown);
        const double ratio = ControlEdge::contrast(mark, shown);
        // 3 and not 4.5, because outlines, knobs and tracks are shapes to be recognised and not
        // text to be read.
        QVERIFY2(ratio >= 3, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // Fills and symbols keep the warning and error colours themselves; only their text in the light
    // appearance is darker.
    void theWarningColourStaysForFillsAndTheDarkAppearance()
    {
        QCOMPARE(argb(AppColor::warning(), InterfaceStyle::Light), QStringLiteral("#ffffb84d"));
        // In dark the text and the fill share one value, so a change to the warning colour must be
        // made in both tokens. In light they only have to differ; whether the darker text is
        // readable is decided by alertingTextIsReadable.
        QCOMPARE(AppColor::warningText().dark, AppColor::warning().dark);
        QVERIFY(AppColor::warningText().light != AppColor::warning().light);
        QCOMPARE(argb(AppColor::error(), InterfaceStyle::Light), QStringLiteral("#ffff5c6c"));
        QCOMPARE(AppColor::errorText().dark, AppColor::error().dark);
        QVERIFY(AppColor::errorText().light != AppColor::error().light);
    }

    void translucentTokensKeepTheirOpacity()
    {
        // A palette is fixed because some of these tokens are built from its colours: the dark
        // glass is summer's dark surface #17242b, and brandSoft is its brand start #ff8a3d.
        m_platform.settings->setValue(themePaletteKey, QStringLiteral("summer"));
        QCOMPARE(argb(AppColor::separator(), InterfaceStyle::Light), QStringLiteral("#17111320"));
        QCOMPARE(argb(AppColor::separator(), InterfaceStyle::Dark), QStringLiteral("#12ffffff"));
        QCOMPARE(argb(AppColor::glassFill(), InterfaceStyle::Light), QStringLiteral("#b8ffffff"));
        QCOMPARE(argb(AppColor::glassFill(), InterfaceStyle::Dark), QStringLiteral("#9e17242b"));
        // The soft brand is the same colour in both appearances and only the opacity differs: 0x24
        // is 36 of 255, about 14 %, and 0x2e is 46, about 18 %.
        QCOMPARE(argb(AppColor::brandSoft(), InterfaceStyle::Light), QStringLiteral("#24ff8a3d"));
        QCOMPARE(argb(AppColor::brandSoft(), InterfaceStyle::Dark), QStringLiteral("#2eff8a3d"));
    }

    void anUnspecifiedStyleDrawsTheLightValues()
    {
        m_platform.settings->setValue(themePaletteKey, QStringLiteral("autumn"));
        // The expected value is autumn's light accent; its dark one is #fff2a56a, so a fallback to
        // dark would fail here.
        QCOMPARE(argb(AppColor::accent(), InterfaceStyle::Unspecified), QStringLiteral("#ff9a4414"));
        QCOMPARE(argb(AppColor::textPrimary(), InterfaceStyle::Unspecified), QStringLiteral("#ff111320"));
    }

    void errorIsTheSignalColour()
    {
        // Compares the tokens as a whole, so a new signal colour must be matched in error.
        // Together with the light value in the test above, the next line shows that the colour is
        // the same in both appearances.
        QCOMPARE(AppColor::error(), AppColor::signal());
        QCOMPARE(argb(AppColor::error(), InterfaceStyle::Dark), QStringLiteral("#ffff5c6c"));
    }

    void heroGradientRunsIntoTheBackground()
    {
        m_platform.settings->setValue(themePaletteKey, QStringLiteral("winter"));
        const LinearGradient hero = AppColor::heroGradient();
        // In light the gradient starts at the white of the card, in dark at winter's muted
        // surface. Its end is compared with the background token itself, so the two can't drift
        // apart and leave a visible edge.
        QCOMPARE(argb(hero.from, InterfaceStyle::Light), QStringLiteral("#ffffffff"));
        QCOMPARE(argb(hero.from, InterfaceStyle::Dark), QStringLiteral("#ff17202b"));
        QCOMPARE(hero.to, AppColor::background());
        QCOMPARE(hero.direction, GradientDirection::TopToBottom);
    }

    void aNewPaletteShowsInTheNextAccess()
    {
        // Taken while nothing is stored, so it holds the nightfall gradient. Removing the key
        // later must bring it back, which a token that kept its first palette, or the last one
        // stored, would fail.
        const LinearGradient before = AppColor::brandGradient();
        m_platform.settings->setValue(themePaletteKey, QStringLiteral("summer"));
        QVERIFY(AppColor::brandGradient() != before);
        QCOMPARE(argb(AppColor::accent(), InterfaceStyle::Light), QStringLiteral("#ffb24a00"));
        m_platform.settings->remove(themePaletteKey);
        QCOMPARE(AppColor::brandGradient(), before);
    }

    void interfaceStyleFollowsTheRidersChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<InterfaceStyle>("style");

        const auto light = InterfaceStyle::Light;
        const auto dark = InterfaceStyle::Dark;
        // In each row with an unusable name the system setting is the opposite of what the name
        // would suggest. "Dark" with a light system must give light and "LIGHT" with a dark system
        // must give dark, so accepting the wrong case can't pass by accident.
        QTest::newRow("nothing, system light") << QVariant() << false << light;
        QTest::newRow("nothing, system dark") << QVariant() << true << dark;
        QTest::newRow("system, system dark") << QVariant(QStringLiteral("system")) << true << dark;
        QTest::newRow("light, system dark") << QVariant(QStringLiteral("light")) << true << light;
        QTest::newRow("dark, system light") << QVariant(QStringLiteral("dark")) << false << dark;
        QTest::newRow("Dark, system light") << QVariant(QStringLiteral("Dark")) << false << light;
        QTest::newRow("LIGHT, system dark") << QVariant(QStringLiteral("LIGHT")) << true << dark;
        QTest::newRow("empty, system dark") << QVariant(QString()) << true << dark;
        QTest::newRow("not text, system dark") << QVariant(true) << true << dark;
    }

    void interfaceStyleFollowsTheRidersChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, systemDark);
        QFETCH(InterfaceStyle, style);

        if (stored.isValid())
            QVERIFY(m_platform.settings->setValue(appearanceKey, stored));
        // The system appearance is set in each row, even where the stored choice overrides it, so
        // that the outcome depends on the row alone.
        m_platform.setDark(systemDark);
        QCOMPARE(currentInterfaceStyle(), style);
    }

    void appearanceSettingCases()
    {
        const QList<AppearanceSetting> order{AppearanceSetting::system, AppearanceSetting::light,
                                             AppearanceSetting::dark};
        QCOMPARE(AppearanceSetting::allCases(), order);
        // Round trip: the name a setting is stored under must lead back to the same setting, or a
        // saved choice would be lost when it is read again.
        for (const AppearanceSetting setting : order)
            QCOMPARE(AppearanceSetting::fromRawValue(setting.rawValue()), std::optional<AppearanceSetting>(setting));
        QCOMPARE(AppearanceSetting::fromRawValue(QStringLiteral("Dark")), std::nullopt);

        // The label follows the language in force when label() is called, so the language is set
        // before each check and not assumed.
        m_platform.setLanguage(QStringLiteral("de"));
        QCOMPARE(AppearanceSetting(AppearanceSetting::light).label(), QStringLiteral("Hell"));
        m_platform.setLanguage(QStringLiteral("en"));
        QCOMPARE(AppearanceSetting(AppearanceSetting::dark).label(), QStringLiteral("Dark"));
    }

    void themeSettingsStoreAndAnnounceChanges()
    {
        ThemeSettings &settings = ThemeSettings::current();
        // The spies count from here on. With nothing stored the palette is nightfall, so the first
        // setPalette(winter) is a real change.
        QSignalSpy palette(&settings, &ThemeSettings::paletteChanged);
        QSignalSpy appearance(&settings, &ThemeSettings::appearanceChanged);

        settings.setPalette(QMPalette::winter);
        // Setting the same palette again must stay silent, which is why the count below is 1 after
        // two calls.
        settings.setPalette(QMPalette::winter);
        QCOMPARE(m_platform.settings->value(themePaletteKey), QVariant(QStringLiteral("winter")));
        QCOMPARE(palette.count(), 1);

        settings.setAppearance(AppearanceSetting::dark);
        QCOMPARE(m_platform.settings->value(appearanceKey), QVariant(QStringLiteral("dark")));
        QCOMPARE(appearance.count(), 1);
        // Still 1: changing the appearance must not announce a palette change, and listeners to
        // one signal can rely on that.
        QCOMPARE(palette.count(), 1);
    }

    void metrics()
    {
        // Samples of the spacing and radius scales. The 28 of QMRadius::xl is also expected
        // through QML in screensFollowPaletteAndAppearance, so a new value has to be entered in
        // both tests.
        QCOMPARE(QMSpacing::xs, 4.0);
        QCOMPARE(QMSpacing::xxl, 24.0);
        QCOMPARE(QMRadius::s, 10.0);
        QCOMPARE(QMRadius::xl, 28.0);
    }

    // What a screen sees: the singletons' values, and their change when the palette, the rider's
    // choice or the system appearance changes.
    void screensFollowPaletteAndAppearance()
    {
        // Declared first so that it is destroyed last: the component and the created object both
        // need a living engine.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The properties are bindings and not one-time copies, so reading them again after a
        // change also tests that the singletons notify QML. The URL passed at the end serves as
        // the base address and as the name in error messages; no such resource has to exist.
        component.setData(R"(
            import QtQuick
            import Quillmere.Design
            QtObject {
                property color accent: AppColor.accent
                property color contentOnAccent: AppColor.onAccent
                property color darkText: DarkAppColor.textPrimary
                property bool dark: AppColor.dark
                property string palette: QMPalette.current
                property string appearance: AppearanceSetting.current
                property real gap: QMSpacing.l
                property real corner: QMRadius.xl
                property real footnote: QMFont.footnote
                property int swatches: QMPalette.swatches("summer").length
            })",
                          QUrl(QStringLiteral("qrc:/ThemeTest.qml")));
        // create() hands ownership to the caller, hence the unique_ptr. It returns null when the
        // text does not compile or an import is not found, and errorString() then says why.
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));

        QCOMPARE(argb(screen->property("accent")), QStringLiteral("#ff5846e0"));
        QCOMPARE(screen->property("palette").toString(), QStringLiteral("nightfall"));
        QCOMPARE(screen->property("appearance").toString(), QStringLiteral("system"));
        QCOMPARE(screen->property("gap").toDouble(), 16.0);
        QCOMPARE(screen->property("corner").toDouble(), 28.0);
        QCOMPARE(screen->property("footnote").toDouble(), 13.0);
        // The swatches are asked for by name, so summer's three are returned while nightfall is
        // the current palette.
        QCOMPARE(screen->property("swatches").toInt(), 3);
        // The dark tokens stay dark in the light appearance.
        QCOMPARE(argb(screen->property("darkText")), QStringLiteral("#fff4f5fa"));

        // Goes through ThemeSettings, which emits paletteChanged, because a QML binding is
        // evaluated again only when it is notified.
        ThemeSettings::current().setPalette(QMPalette::autumn);
        QCOMPARE(argb(screen->property("accent")), QStringLiteral("#ff9a4414"));
        QCOMPARE(argb(screen->property("contentOnAccent")), QStringLiteral("#ffffffff"));
        QCOMPARE(screen->property("palette").toString(), QStringLiteral("autumn"));

        // The appearance is still "system", so the screen has to follow. The palette stays autumn:
        // the accent moves from its light #9a4414 to its dark #f2a56a, and the colour on it turns
        // from white to near black.
        m_platform.setDark(true);
        QCOMPARE(screen->property("dark").toBool(), true);
        QCOMPARE(argb(screen->property("accent")), QStringLiteral("#fff2a56a"));
        QCOMPARE(argb(screen->property("contentOnAccent")), QStringLiteral("#ff07080b"));
        QCOMPARE(argb(screen->property("darkText")), QStringLiteral("#fff4f5fa"));

        // The system is still dark at this point, so these checks show that the rider's own choice
        // wins over it.
        ThemeSettings::current().setAppearance(AppearanceSetting::light);
        QCOMPARE(screen->property("dark").toBool(), false);
        QCOMPARE(screen->property("appearance").toString(), QStringLiteral("light"));
        QCOMPARE(argb(screen->property("accent")), QStringLiteral("#ff9a4414"));
    }

    // The palette picker and the settings menu write through the singletons; unknown names store nothing.
    void screensChooseOnlyKnownNames()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Quillmere.Design
            QtObject {
                function choosePalette(name) { return QMPalette.choose(name) }
                function chooseAppearance(name) { return AppearanceSetting.choose(name) }
            })",
                          QUrl(QStringLiteral("qrc:/ThemeTest.qml")));
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));

        // Functions with untyped parameters in QML take and return QVariant, so both arguments
        // must be declared that way. A call that finds no function leaves `result` empty, which
        // reads as false; the later calls that expect true show that the names do resolve.
        const auto call = [&](const char *function, const QString &name) {
            QVariant result;
            QMetaObject::invokeMethod(screen.get(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, name));
            return result.toBool();
        };
        QVERIFY(!call("choosePalette", QStringLiteral("Summer")));
        // Refusing the name isn't enough; the key must also stay absent, since this test has
        // stored nothing before.
        QVERIFY(!m_platform.settings->value(themePaletteKey).isValid());
        QVERIFY(call("choosePalette", QStringLiteral("summer")));
        QCOMPARE(QMPalette::current(), QMPalette(QMPalette::summer));

        QVERIFY(!call("chooseAppearance", QStringLiteral("Dark")));
        QVERIFY(!m_platform.settings->value(appearanceKey).isValid());
        QVERIFY(call("chooseAppearance", QStringLiteral("dark")));
        // The test platform starts with a light system, so dark can only come from the choice just
        // stored.
        QCOMPARE(currentInterfaceStyle(), InterfaceStyle::Dark);
    }

private:
    // Replaced by init() before each test run. Its settings and its setters for the system
    // appearance and the language are how the tests steer the theme code.
    TestPlatform m_platform;
};

// The moc output is included after this line because the Q_OBJECT class is defined in a .cpp;
// without it the class's meta-object code would be missing at link time.
QUILLMERE_TEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
