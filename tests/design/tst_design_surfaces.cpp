/*
 * Shows components of the design module in a small black window and checks what they paint, how
 * they are laid out and how they react to taps, settings and stored data. Tests pass a piece of
 * QML to show, which builds it in the current engine and hangs it in the window; grab then exposes
 * the window and returns its pixels for comparison. Other tests skip the drawing and read
 * properties of named children, or call models and helper classes directly. Language, darkness,
 * settings, clock and database come from a test platform that init installs anew, so a test must
 * set what it needs before it builds the component. Items returned by show are locals of the test
 * and are gone before cleanup takes the window and the engine.
 */
#include "components/AvatarSource.h"
#include "components/ControlEdge.h"
#include "components/PalettePickerModel.h"
#include "components/TextFieldInput.h"
#include "imagecache/CachedAsyncImage.h"
#include "imagecache/QMImageCache.h"
#include "TestRunner.h"
#include "tst_imagecache_server.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "device/Settings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QNetworkProxy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Decodes as UTF-8, which the accented letters, flags and emoji in the data rows rely on.
QString surfaceText(const char *text)
{
    return QString::fromUtf8(text);
}

// The settings key under which the palette is stored; tests write it to put a component into a
// palette and read it to see a choice arrive.
const QString surfacesPaletteKey = QStringLiteral("quillmere.palette");

} // namespace

class DesignSurfacesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_caches;
    TestPlatform m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // An item of the design module made from `qml` (imports included) and shown in the window.
    std::unique_ptr<QQuickItem> show(const QByteArray &qml, const QVariantMap &properties = {})
    {
        QQmlComponent component(m_engine.get());
        // The two imports are put in front, so a text that begins with an import of its own, as
        // the popup test's does, is still valid QML.
        component.setData("import QtQuick\nimport Quillmere.Design\n" + qml, QUrl());
        // Errors are logged and an empty pointer returned, so callers check the result with
        // QVERIFY before they use it.
        if (component.isError()) {
            qWarning() << component.errors();
            return {};
        }
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        if (!object) {
            qWarning() << component.errors();
            return {};
        }
        // Ownership moves to the returned pointer, and the root of the QML must be an Item.
        // setParentItem below only makes it visible in the window and does not take it over.
        auto item = std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(object.release()));
        item->setParentItem(m_window->contentItem());
        return item;
    }

    QImage grab()
    {
        // Harmless when the window is shown already, so a test may grab again after changing
        // something. Tests that only click call this too, because it waits until the window can
        // receive input.
        m_window->show();
        // A null image comes back if the window does not appear in time.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return {};
        return m_window->grabWindow();
    }

    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        // Follows QObject parents, so items created by a Repeater are out of its reach. T is given
        // as QObject for things that are not needed as visual items.
        return root->findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_caches.isValid());
        // Set once before any test runs, because init deletes the image cache's default directory;
        // cache paths that follow this variable then lie inside the temporary directory.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_caches.path()));
        // Requests to the loopback server must go straight to it, whatever proxy the machine has
        // configured.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void init()
    {
        m_platform = TestPlatform::install();
        // Several tests compare shown texts, so the language is fixed to English here.
        m_platform.setLanguage(surfaceText("en"));
        // Pictures from an earlier test would otherwise answer a request before it reaches the
        // server.
        QDir(QMImageCache::defaultDirectory()).removeRecursively();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        // Black adds nothing to a translucent colour laid over it, so expected pixels are simply
        // the colour times its opacity, and any other pixel means that something was drawn.
        m_window->setColor(Qt::black);
        m_window->resize(200, 120);
    }

    void cleanup()
    {
        // Window before engine before platform: what is shown may use the other two until it is
        // gone.
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    // The software renderer cannot blur: the glass is the flat glass fill with its hairline border,
    // here the dark nightfall fill #1B1E2A at 62 % over the black window.
    void glassIsAFlatFillUnderTheSoftwareRenderer()
    {
        m_platform.setDark(true);
        const auto glass = show("QMGlassModifier { width: 160; height: 100; radius: 20\n"
                                "    Item { implicitWidth: 10; implicitHeight: 10 } }");
        QVERIFY(glass);
        const QImage picture = grab();
        // Asked after grab, since the renderer is settled once the window has been shown. The
        // expected values below hold for the software renderer.
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        const QColor centre = picture.pixelColor(80, 50);
        // At 62 % over black the channels are 27, 30 and 42 times 0.62, rounded to 17, 19 and 26.
        // The margin of 2 allows for rounding while blending.
        QVERIFY2(qAbs(centre.red() - qRound(0x1B * 0.62)) <= 2 && qAbs(centre.green() - qRound(0x1E * 0.62)) <= 2
                     && qAbs(centre.blue() - qRound(0x2A * 0.62)) <= 2,
                 qPrintable(centre.name()));
        // The corner lies outside the rounded shape: the window shows through.
        QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::black));
        QCOMPARE(child<QQuickItem>(glass.get(), "glassBorder")->property("radius").toReal(), 20.0);
    }

    // A glass over moving content names it as its blur source; the software renderer still draws
    // the flat fill and never loads the blur layer, whose effects need shaders.
    void glassWithABlurSourceStaysFlatUnderTheSoftwareRenderer()
    {
        m_platform.setDark(true);
        // The left half of the scene is blue and the right half red, with a sharp edge at x = 100
        // beneath the middle of the glass, which reaches from 20 to 180.
        const auto scene = show("Item { width: 200; height: 120\n"
                                "    Rectangle { id: stripes; objectName: 'behind'; anchors.fill: parent; color: 'red'\n"
                                "        Rectangle { width: 100; height: 120; color: 'blue' } }\n"
                                "    QMGlassModifier { objectName: 'glass'; x: 20; y: 10; width: 160; height: 100\n"
                                "        blurSource: stripes } }");
        QVERIFY(scene);
        auto *glass = child(scene.get(), "glass");
        QCOMPARE(glass->property("blurs").toBool(), false);
        // The loader must stay inactive; a blur that was loaded but merely hidden would fail here.
        QCOMPARE(child<QObject>(glass, "glassBlur")->property("active").toBool(), false);
        const QImage picture = grab();
        // Left of the stripe edge the glass lies over blue, right of it over red, unblended.
        QVERIFY2(picture.pixelColor(90, 60).blue() > 100 && picture.pixelColor(90, 60).red() < 40,
                 qPrintable(picture.pixelColor(90, 60).name()));
        // The flat fill lets 38 % of the content through: red gives about 97 plus 17 from the
        // fill, so over 100, while blue stays near 26. The probes lie 10 pixels either side of the
        // edge, where a blur would mix the two colours.
        QVERIFY2(picture.pixelColor(110, 60).red() > 100 && picture.pixelColor(110, 60).blue() < 40,
                 qPrintable(picture.pixelColor(110, 60).name()));
    }

    // The blur layer itself is loaded only on renderers with shaders; it must still resolve its
    // imports and follow its surface wherever it is created.
    void blurLayerFollowsItsSurface()
    {
        const auto scene = show("Item { width: 200; height: 120\n"
                                "    Rectangle { id: behind; anchors.fill: parent; color: 'red' }\n"
                                "    QMGlassModifier { id: glass; x: 20; y: 10; width: 160; height: 100; radius: 12\n"
                                "        blurSource: behind }\n"
                                "    QMGlassBlur { objectName: 'layer'; x: 20; y: 10; width: 160; height: 100\n"
                                "        surface: glass } }");
        QVERIFY(scene);
        auto *layer = child(scene.get(), "layer");
        // Child items are listed in the order of declaration, so index 0 is the red rectangle that
        // the glass names as its blur source. The layer has to take it over from the glass.
        QCOMPARE(layer->property("behind").value<QObject *>(), scene->childItems().at(0));
        // Runs the layer's QML function by name, so the test need not wait for whatever calls it
        // in normal use.
        QMetaObject::invokeMethod(layer, "follow");
        auto *capture = child<QObject>(layer, "capture");
        QVERIFY(capture);
        // The captured area is the glass's own place within the source: the source fills the scene
        // from its origin, so position 20, 10 and size 160 by 100 carry over unchanged.
        QCOMPARE(capture->property("sourceRect").toRectF(), QRectF(20, 10, 160, 100));
    }

    // A sheet has nothing to blur: without a blur source (and always under the software renderer)
    // what lies beneath may show through it at no more than the contrast below which a fill no
    // longer stands out, so black and white content beneath look alike under the sheet's texts.
    void sheetHidesWhatLiesBeneath_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void sheetHidesWhatLiesBeneath()
    {
        QFETCH(bool, dark);
        m_platform.setDark(dark);
        const auto scene = show("Item { width: 200; height: 120\n"
                                "    Rectangle { width: 100; height: 120; color: 'black' }\n"
                                "    Rectangle { x: 100; width: 100; height: 120; color: 'white' }\n"
                                "    QMGlassSheet { anchors.fill: parent } }");
        QVERIFY(scene);
        const QImage picture = grab();
        // One probe lies in the black half, the other in the white half, both under the sheet. Any
        // difference between them is content showing through.
        const QColor overBlack = picture.pixelColor(50, 60);
        const QColor overWhite = picture.pixelColor(150, 60);
        // Compares the two probes with each other, not with a text colour: below this contrast the
        // edge between black and white no longer stands out.
        QVERIFY2(ControlEdge::contrast(overBlack, overWhite) < ControlEdge::minimumContrast,
                 qPrintable(overBlack.name() + QLatin1Char(' ') + overWhite.name()));
    }

    // A tap on a sheet's empty space stays in the sheet; its controls still get theirs, and the
    // backdrop beside it still closes it.
    void sheetKeepsItsTapsFromTheBackdrop()
    {
        // The sheet covers y 40 to 120. Its control lies at x 150 to 190 and y 40 to 80 in the
        // scene, because its position is relative to the sheet, and the strip above y 40 is bare
        // backdrop. The two counters show which handler got a tap.
        const auto scene = show("Item { id: scene; width: 200; height: 120\n"
                                "    property int closes: 0\n"
                                "    property int presses: 0\n"
                                "    Rectangle { anchors.fill: parent; color: 'black'\n"
                                "        TapHandler { onTapped: ++scene.closes } }\n"
                                "    QMGlassSheet { y: 40; width: 200; height: 80\n"
                                "        Rectangle { objectName: 'control'; x: 150; width: 40; height: 40\n"
                                "            TapHandler { onTapped: ++scene.presses } } } }");
        QVERIFY(scene);
        grab();
        // The point (50, 80) is on the sheet but outside the control, so neither counter may move.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(50, 80));
        QCOMPARE(scene->property("closes").toInt(), 0);
        // The point (170, 60) is inside the control: its handler fires once and the backdrop's
        // count stays at 0.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(170, 60));
        QCOMPARE(scene->property("presses").toInt(), 1);
        QCOMPARE(scene->property("closes").toInt(), 0);
        // Above the sheet the backdrop is reachable, which also proves that the earlier zeros were
        // not due to a handler that never fires.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(scene->property("closes").toInt(), 1);
    }

    // A popup whose content cannot be built closes and says so, instead of staying open as an
    // empty layer that takes every tap.
    void popupWhoseContentFailsClosesAndSaysSo()
    {
        // The alias and the failure property bring the popup and the singleton's message to the
        // root, where C++ can read them; a Popup is no Item and so not among the child items.
        const auto scene = show("import QtQuick.Controls\n"
                                "Item { width: 200; height: 120\n"
                                "    property alias sheet: sheet\n"
                                "    readonly property string failure: ContentFailures.message\n"
                                "    Popup { id: sheet; modal: true; width: 200; height: 120\n"
                                "        contentItem: QMContentLoader { active: sheet.opened; source: 'qrc:/no/such/sheet.qml'\n"
                                "            onFailed: sheet.close() } } }");
        QVERIFY(scene);
        grab();
        auto *sheet = scene->property("sheet").value<QObject *>();
        // Registered before the popup opens. It silences the expected loading warning and also
        // demands it: the test fails if no such message comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sheet\\.qml")));
        QMetaObject::invokeMethod(sheet, "open");
        // Polled, as neither the failed load nor the closing need be complete when open returns.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(scene->property("failure").toString(), QStringLiteral("This could not be opened. Please try again."));
    }

    void shapesScrolledOutOfAClippedListStayHidden_data()
    {
        QTest::addColumn<QByteArray>("shape");
        // Both colours of the symbol are red, so each part of it stands out from the black window.
        QTest::newRow("symbol") << QByteArray("QMSymbol { name: 'xmark.circle.fill'; size: 30; color: 'red'; cutColor: 'red' }");
        QTest::newRow("verified badge") << QByteArray("VerifiedBadge { size: 30 }");
        QTest::newRow("green badge") << QByteArray("VerifiedBadge { size: 30; green: true }");
        QTest::newRow("dashed frame") << QByteArray("PathPicture { width: 30; height: 30\n"
                                                     "    paths: [{ path: 'M 1 1 L 29 1 L 29 29 L 1 29 Z', stroke: 'red', dash: [6, 4] }] }");
    }

    // A list keeps rows beyond its edges ready; the software renderer drew the shapes of those that
    // lay wholly outside the list's clip over what lies there (a symbol over the button above).
    void shapesScrolledOutOfAClippedListStayHidden()
    {
        QFETCH(QByteArray, shape);
        // The list takes up y 40 to 80 of the window, exactly one row. A cacheBuffer of 200 keeps
        // up to five rows of 40 alive on either side, which are the ones that could be drawn
        // outside the clip.
        const auto scene = show("ListView { y: 40; width: 200; height: 40; clip: true; model: 12\n"
                                "    cacheBuffer: 200\n"
                                "    delegate: Item { width: 200; height: 40\n"
                                "        " + shape + " } }");
        QVERIFY(scene);
        // Shows the list at its start first, so the scroll below changes a scene that has already
        // been rendered.
        grab();
        // Scrolled by five rows: the fifth lies just above the list, the seventh just below it.
        scene->setProperty("contentY", 200);
        const QImage picture = grab();
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // Looks for a pixel that is not black across the full width, from row top up to but not
        // including bottom, so neighbouring bands do not overlap.
        const auto drawnIn = [&picture](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixelColor(x, y) != QColor(Qt::black))
                        return true;
                }
            }
            return false;
        };
        // Without this check a shape that failed to draw at all would pass the two that follow.
        QVERIFY2(drawnIn(40, 80), "the row in view is drawn");
        QVERIFY2(!drawnIn(0, 40), "a row above the list is drawn");
        QVERIFY2(!drawnIn(80, picture.height()), "a row below the list is drawn");
    }

    void pathPicturePaintsItsOutlines_data()
    {
        // The properties are QML text for a PathPicture of 100 by 100, followed by the pixel to
        // look at and the colour expected there. Black means unpainted, because the window is
        // black.
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        const QByteArray square = "path: 'M 10 10 L 90 10 L 90 90 L 10 90 Z'";
        const QByteArray line = "path: 'M 0 50 L 100 50', stroke: 'red', strokeWidth: 4";
        QTest::newRow("a fill fills") << "paths: [{ " + square + ", fill: 'red' }]" << QPoint(50, 50) << QColor(Qt::red);
        // The centre is 40 points from the nearest edge, so a stroke of width 4 cannot reach it.
        QTest::newRow("a stroke alone leaves the inside") << "paths: [{ " + square + ", stroke: 'red', strokeWidth: 4 }]"
                                                          << QPoint(50, 50) << QColor(Qt::black);
        // The point (50, 10) lies on the square's top edge, where a stroke of width 4 covers y 8
        // to 12.
        QTest::newRow("a stroke strokes") << "paths: [{ " + square + ", stroke: 'red', strokeWidth: 4 }]"
                                          << QPoint(50, 10) << QColor(Qt::red);
        QTest::newRow("no stroke at width 0") << "paths: [{ " + square + ", stroke: 'red', strokeWidth: 0 }]"
                                              << QPoint(50, 10) << QColor(Qt::black);
        QTest::newRow("a transparent fill paints nothing") << "paths: [{ " + square + ", fill: 'transparent' }]"
                                                           << QPoint(50, 50) << QColor(Qt::black);
        // Two points inside the corner the gradient has moved only about 2.5 % of its way, some 6
        // steps of 255, which is well within the tolerance of the test.
        QTest::newRow("a gradient starts top-left") << "paths: [{ " + square + ", fill: 'red', fillEnd: 'blue' }]"
                                                    << QPoint(12, 12) << QColor(Qt::red);
        QTest::newRow("a gradient ends bottom-right") << "paths: [{ " + square + ", fill: 'red', fillEnd: 'blue' }]"
                                                      << QPoint(88, 88) << QColor(Qt::blue);
        // Dash lengths count in the path's own units, not in multiples of the stroke width: [10,
        // 10] paints x 0 to 10 and leaves 10 to 20 open. Multiplied by the width of 4 the first
        // dash would reach 40 and cover the next row's probe at 15.
        QTest::newRow("a dash's stroke") << "paths: [{ " + line + ", dash: [10, 10] }]" << QPoint(5, 50) << QColor(Qt::red);
        QTest::newRow("a dash's gap") << "paths: [{ " + line + ", dash: [10, 10] }]" << QPoint(15, 50) << QColor(Qt::black);
        // Qt::green is full green, the same colour as 'lime' in QML, where 'green' names a darker
        // one.
        QTest::newRow("later outlines lie on top")
            << "paths: [{ " + square + ", fill: 'red' }, { path: 'M 40 40 L 60 40 L 60 60 L 40 60 Z', fill: 'lime' }]"
            << QPoint(50, 50) << QColor(Qt::green);
        // The empty path comes first, so this also shows that it does not stop the outlines after
        // it.
        QTest::newRow("an empty path is skipped") << "paths: [{ path: '', fill: 'red' }, { " + square + ", fill: 'lime' }]"
                                                  << QPoint(50, 50) << QColor(Qt::green);
        // A view box of 10 by 10 on an item of 100 by 100 scales by 10: the square from 5 to 10
        // covers 50 to 100, and (95, 95) is inside it. Unscaled it would end at 10.
        QTest::newRow("the view box stretches to the item")
            << QByteArray("viewSize: Qt.size(10, 10); paths: [{ path: 'M 5 5 L 10 5 L 10 10 L 5 10 Z', fill: 'red' }]")
            << QPoint(95, 95) << QColor(Qt::red);
    }

    void pathPicturePaintsItsOutlines()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const auto picture = show("PathPicture { width: 100; height: 100; " + properties + " }");
        QVERIFY(picture);
        const QColor seen = grab().pixelColor(at);
        // A wide margin per channel, for smoothed edges and the start of a gradient; the colours
        // tested differ by far more.
        const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
        QVERIFY2(near(seen.red(), expected.red()) && near(seen.green(), expected.green())
                     && near(seen.blue(), expected.blue()),
                 qPrintable(seen.name()));
    }

    void cardPadsItsContent()
    {
        const auto card = show("QMCard { padding: 16\n"
                               "    Rectangle { objectName: 'inner'; implicitWidth: 50; implicitHeight: 30 } }");
        QVERIFY(card);
        // 50 plus 16 on both sides makes 82, and 30 plus twice 16 makes 62.
        QCOMPARE(card->implicitWidth(), 82.0);
        QCOMPARE(card->implicitHeight(), 62.0);
        QCOMPARE(card->property("radius").toReal(), 20.0);
        auto *inner = child(card.get(), "inner");
        // Measured in the card's coordinates, so it holds however many items lie between the card
        // and its content.
        QCOMPARE(inner->mapToItem(card.get(), QPointF(0, 0)), QPointF(16, 16));
    }

    void palettePickerFollowsTheStoredText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("raw");

        // With nothing stored the picker falls back to nightfall.
        QTest::newRow("nothing") << QVariant() << surfaceText("nightfall");
        QTest::newRow("summer") << QVariant(surfaceText("summer")) << surfaceText("summer");
        // A stored text that matches no palette, here because of its capital letter, is handed on
        // as it is and not replaced by the default.
        QTest::newRow("no palette name") << QVariant(surfaceText("Summer")) << surfaceText("Summer");
    }

    void palettePickerFollowsTheStoredText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, raw);

        // An invalid variant leaves the key absent, which is the case the first row means, rather
        // than storing an empty value.
        if (stored.isValid())
            m_platform.settings->setValue(surfacesPaletteKey, stored);
        PalettePickerModel picker;
        QCOMPARE(picker.raw(), raw);
    }

    void choosingAPaletteStoresIt()
    {
        m_platform.settings->setValue(surfacesPaletteKey, surfaceText("sunset"));
        PalettePickerModel picker;
        // A second model on the same settings stands for another place that shows the palette; it
        // must hear of a choice it did not make itself.
        PalettePickerModel other;
        QSignalSpy otherChanged(&other, &PalettePickerModel::rawChanged);

        picker.choose(surfaceText("autumn"));
        QCOMPARE(m_platform.settings->text(surfacesPaletteKey), std::optional<QString>(surfaceText("autumn")));
        QCOMPARE(other.raw(), surfaceText("autumn"));
        QCOMPARE(otherChanged.count(), 1);

        // The same choice again stores the same value; an unknown name stores nothing.
        picker.choose(surfaceText("autumn"));
        // Names are matched with their case, so "Winter" is unknown although "winter" is a
        // palette. The count of 1 below shows that neither this nor the repeated choice raised a
        // signal.
        picker.choose(surfaceText("Winter"));
        QCOMPARE(picker.raw(), surfaceText("autumn"));
        QCOMPARE(otherChanged.count(), 1);
    }

    // Each cell's selected outline is its own palette's first colour, 2 points wide; others 0.5.
    void palettePickerOutlinesTheSelectedCell()
    {
        m_platform.settings->setValue(surfacesPaletteKey, surfaceText("summer"));
        const auto picker = show("QMPalettePicker { width: 360 }");
        QVERIFY(picker);
        // Repeater delegates hang in the visual tree only.
        QList<QQuickItem *> outlines;
        // Walks the visual tree level by level: items are taken from the front and their children
        // added at the back, so the outlines come out in the order of the cells.
        QList<QQuickItem *> pending{picker.get()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QLatin1String("cellOutline"))
                outlines.append(item);
            pending.append(item->childItems());
        }
        QCOMPARE(outlines.size(), 4);
        // border is a grouped property, an object of its own, so its width and colour have to be
        // read from that object.
        const auto border = [](QQuickItem *outline) { return outline->property("border").value<QObject *>(); };
        QList<qreal> widths;
        for (QQuickItem *outline : outlines)
            widths.append(border(outline)->property("width").toReal());
        // Summer, the stored palette, is the second cell, so only index 1 has the wide outline.
        QCOMPARE(widths, (QList<qreal>{0.5, 2, 0.5, 0.5}));
        QCOMPARE(border(outlines[1])->property("color").value<QColor>(), QColor(0xFF8A3D));

        // Choosing another palette moves the selection.
        PalettePickerModel().choose(surfaceText("autumn"));
        // The choice was made on a temporary model, so it can reach the picker only through the
        // settings. The width is right without waiting, because the change is passed on at once.
        QCOMPARE(border(outlines[2])->property("width").toReal(), 2.0);
        PalettePickerModel().choose(surfaceText("winter"));
        QCOMPARE(border(outlines[3])->property("width").toReal(), 2.0);
        // The cell chosen before must go back to the thin outline, or two would look selected.
        QCOMPARE(border(outlines[2])->property("width").toReal(), 0.5);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("initial");

        QTest::newRow("plain") << surfaceText("max") << surfaceText("M");
        // The initial is the first character as a reader sees it, in upper case, and that covers
        // letters outside ASCII.
        QTest::newRow("accented lower case") << surfaceText("éloïse") << surfaceText("É");
        // The letter and its combining accent are two code points but one visible character, so
        // both are kept.
        QTest::newRow("combining accent") << surfaceText("e\u0301mile") << surfaceText("E\u0301");
        QTest::newRow("emoji") << surfaceText("🛵 rider") << surfaceText("🛵");
        // A flag is two code points, four QChars in all; cutting after the first QChar or code
        // point would leave something that is no flag.
        QTest::newRow("flag") << surfaceText("🇩🇪x") << surfaceText("🇩🇪");
        QTest::newRow("empty") << QString() << QString();
    }

    void avatarInitial()
    {
        QFETCH(QString, username);
        QFETCH(QString, initial);
        QCOMPARE(AvatarSource::initial(username), initial);
    }

    void avatarPictureAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loads");

        QTest::newRow("https") << surfaceText("https://example.invalid/a.jpg") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("words") << surfaceText("not an address") << false;
        QTest::newRow("relative") << surfaceText("a.jpg") << false;
        // An address that cannot be parsed counts as none, just like an empty one.
        QTest::newRow("broken host") << surfaceText("http://[oops/a.jpg") << false;
    }

    void avatarPictureAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, loads);
        const QUrl url = AvatarSource::pictureUrl(text);
        // An empty URL is the sign that there is nothing to load; the avatar test for 'kein link'
        // relies on it.
        QCOMPARE(!url.isEmpty(), loads);
        if (loads)
            QCOMPARE(url.toString(), text);
    }

    // While loading and after a failed download the initial on the gradient stays.
    void avatarKeepsItsInitialWhenThePictureFails()
    {
        // Declared before the avatar, so it is still running when the avatar and its pending
        // requests are destroyed.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route(surfaceText("/missing.png"), LoopbackHttpServer::Response::withStatus(404, "gone"));
        // The server's address is known at run time only, so it is passed as a property instead of
        // being written into the QML.
        const auto avatar = show("AuthorAvatar { username: 'zoë'; size: 60 }",
                                 {{surfaceText("avatarUrl"), server.url(surfaceText("/missing.png")).toString()}});
        QVERIFY(avatar);
        m_window->show();
        auto *picture = avatar->findChild<CachedAsyncImage *>();
        // The download runs through the event loop, so the phase is polled until the 404 has
        // arrived.
        QTRY_COMPARE(picture->phase(), CachedAsyncImage::Phase::Failure);
        QVERIFY(!avatar->property("showsPicture").toBool());
        // One request also means that the failure was not followed by an immediate second try.
        QCOMPARE(server.requestCount(surfaceText("/missing.png")), 1);
    }

    void avatarWithoutAddressLoadsNothing()
    {
        const auto avatar = show("AuthorAvatar { username: 'max'; avatarUrl: 'kein link' }");
        QVERIFY(avatar);
        m_window->show();
        QVERIFY(avatar->property("pictureUrl").toUrl().isEmpty());
        // Read without waiting: the phase is still Empty, so creating the avatar did not begin a
        // load.
        QCOMPARE(avatar->findChild<CachedAsyncImage *>()->phase(), CachedAsyncImage::Phase::Empty);
    }

    // A long name is cut at its end; both marks keep their full size inside the label.
    void nameLabelGivesWayToItsMarks()
    {
        // A minute ahead of the test clock, so the green badge is still valid. Passed as a double,
        // the type of a QML number.
        const double greenEnd = double(m_platform.clock->nowMs() + 60'000);
        const auto label = show("UsernameLabel { width: 120; isVerified: true\n"
                                "    username: 'a_really_long_username_that_cannot_fit' }",
                                {{surfaceText("greenBadgeUntilEpochMillis"), greenEnd}});
        QVERIFY(label);
        auto *name = child(label.get(), "nameLine");
        auto *verified = child(label.get(), "verifiedMark");
        auto *green = child(label.get(), "greenMark");
        QVERIFY(name->property("truncated").toBool());
        QVERIFY(verified->isVisible());
        QVERIFY(green->isVisible());
        QCOMPARE(green->width(), 16.0);
        // Takes the mark's right edge in label coordinates and requires it to end within the 120
        // points given, so it is the name that gives way.
        QVERIFY(green->mapToItem(label.get(), QPointF(green->width(), 0)).x() <= 120);
        // A username is shown literally, so markup typed into it has no effect.
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void nameLabelWithoutWidthTakesItsNaturalWidth()
    {
        // Set before the label is built, since a binding loop is reported as a warning during
        // creation and would not fail the test by itself.
        QTest::failOnWarning(QRegularExpression(surfaceText("[Bb]inding loop")));
        const auto label = show("Row { UsernameLabel { objectName: 'label'; username: 'max'; isVerified: true } }");
        QVERIFY(label);
        auto *name = child(label.get(), "nameLine");
        // The Row assigns no width, so the label must take its own: the name's width plus the room
        // for its mark.
        QVERIFY(child(label.get(), "label")->width() > name->width());
        QVERIFY(!name->property("truncated").toBool());
    }

    // The label listens while it is visible and shows the stored name.
    void nameLabelListensWhileVisible()
    {
        // Stored before the label exists and awaited, so its first answer already carries this
        // name and replaces the one given in the QML.
        awaitTask(m_platform.database->set(DocumentPath(surfaceText("users"), surfaceText("u1")), {{surfaceText("displayName"), surfaceText("Live Name")}}));
        const auto label = show("UsernameLabel { username: 'given'; uid: 'u1' }");
        QVERIFY(label);
        auto *name = child(label.get(), "nameLine");
        QTRY_COMPARE(name->property("text").toString(), surfaceText("Live Name"));

        label->setVisible(false);
        awaitTask(m_platform.database->set(DocumentPath(surfaceText("users"), surfaceText("u1")), {{surfaceText("displayName"), surfaceText("Hidden")}}));
        // That nothing arrives can only be shown by giving it time: a label still listening would
        // receive the new name in this pause.
        QTest::qWait(20);
        QCOMPARE(name->property("text").toString(), surfaceText("Live Name"));
        label->setVisible(true);
        // The change missed while hidden must show up once the label listens again, without
        // another write.
        QTRY_COMPARE(name->property("text").toString(), surfaceText("Hidden"));
    }

    void textFieldHints_data()
    {
        QTest::addColumn<bool>("secure");
        // Enum values and hint flags are kept as plain ints and cast back in the test, so the
        // columns need no registered types.
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<int>("capitalization");
        QTest::addColumn<int>("hints");

        // Both secure rows expect this same set, whatever keyboard and capitalization they ask
        // for.
        const int secure = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        QTest::newRow("e-mail, never") << false << int(TextFieldInput::EmailAddress) << int(TextFieldInput::Never)
                                       << int(Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        // Sentences adds no hint of its own; what remains is the suppressed prediction that is
        // expected in each row here.
        QTest::newRow("default, sentences") << false << int(TextFieldInput::Default) << int(TextFieldInput::Sentences)
                                            << int(Qt::ImhNoPredictiveText);
        QTest::newRow("characters") << false << int(TextFieldInput::Default) << int(TextFieldInput::Characters)
                                    << int(Qt::ImhNoPredictiveText | Qt::ImhUppercaseOnly);
        QTest::newRow("secure ignores e-mail and words") << true << int(TextFieldInput::EmailAddress)
                                                         << int(TextFieldInput::Words) << secure;
        QTest::newRow("secure, default") << true << int(TextFieldInput::Default) << int(TextFieldInput::Never)
                                         << secure;
    }

    void textFieldHints()
    {
        QFETCH(bool, secure);
        QFETCH(int, keyboard);
        QFETCH(int, capitalization);
        QFETCH(int, hints);
        QCOMPARE(TextFieldInput::hints(secure, TextFieldInput::KeyboardType(keyboard),
                                       TextFieldInput::Capitalization(capitalization)),
                 hints);
    }

    void textFieldShowsItsLabelOnlyWhileEmpty()
    {
        const auto field = show("QuillmereTextField { width: 180; label: 'Passwort'; isSecure: true }");
        QVERIFY(field);
        auto *placeholder = child(field.get(), "placeholder");
        QVERIFY(placeholder);
        // The label is given in German but shown in English, so it is looked up in the string
        // tables for the current language and not displayed as passed.
        QCOMPARE(placeholder->property("text").toString(), surfaceText("Password"));
        QVERIFY(placeholder->isVisible());
        QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(field->height(), 46.0);

        // Set from code rather than typed; the placeholder must follow the text itself, and come
        // back once the text is empty again.
        field->setProperty("text", surfaceText("x"));
        QVERIFY(!placeholder->isVisible());
        field->setProperty("text", QString());
        QVERIFY(placeholder->isVisible());
    }

    // 46 points is a minimum: a large font makes the field taller.
    void textFieldGrowsWithItsFont()
    {
        const auto field = show("QuillmereTextField { width: 180; label: 'E-Mail'; font.pixelSize: 60 }");
        QVERIFY(field);
        // A font of 60 pixels cannot fit into 46 points, so a fixed height would show up here.
        QVERIFY2(field->height() > 60, qPrintable(QString::number(field->height())));
    }

    void textFieldBackgroundFollowsThePaletteInDark_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");

        // QColor built from a plain RGB number is opaque, so these rows also require a fill
        // without transparency.
        QTest::newRow("light winter") << surfaceText("winter") << false << QColor(0xECEEF5);
        QTest::newRow("dark nightfall") << surfaceText("nightfall") << true << QColor(0x1B1E2A);
        QTest::newRow("dark summer") << surfaceText("summer") << true << QColor(0x17242B);
        QTest::newRow("dark autumn") << surfaceText("autumn") << true << QColor(0x211A15);
    }

    void textFieldBackgroundFollowsThePaletteInDark()
    {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QFETCH(QColor, fill);

        // Palette and darkness are set before the field is created, so it starts in them; a later
        // change of palette is not tested here.
        m_platform.settings->setValue(surfacesPaletteKey, palette);
        m_platform.setDark(dark);
        const auto field = show("QuillmereTextField { label: 'E-Mail' }");
        QVERIFY(field);
        // The background is reached through the control's property, as it need not have an object
        // name to search for.
        auto *background = qvariant_cast<QQuickItem *>(field->property("background"));
        QCOMPARE(background->property("color").value<QColor>(), fill);
        QCOMPARE(background->property("radius").toReal(), 14.0);
    }
};

QUILLMERE_TEST_MAIN(DesignSurfacesTest)
#include "tst_design_surfaces.moc"
