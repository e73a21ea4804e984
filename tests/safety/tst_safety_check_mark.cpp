#include "QmlScreen.h"
#include "TestRunner.h"

#include "components/ControlEdge.h"
#include "testing/FakeSystemAppearance.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"
#include "theme/AppColor.h"
#include "theme/QMPalette.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The tick of a met criterion of the ride and fall checks as it is drawn: a symbol at the caption's
// size on the accent disc, whose strokes must reach their own colour for it to read at 4.5:1.
class SafetyCheckMarkTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    // In every palette and appearance, at the ride check's caption and the fall test's footnote size,
    // wherever the line falls between two pixels.
    void aMetCriterionsTickReadsOnItsDisc_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QByteArray>("size");
        for (const QMPalette palette : QMPalette::allCases()) {
            for (const bool dark : {false, true}) {
                for (const char *size : {"caption", "footnote"}) {
                    QTest::addRow("%s %s, %s", qPrintable(palette.rawValue()), dark ? "dark" : "light", size)
                        << palette.rawValue() << dark << QByteArray(size);
                }
            }
        }
    }

    void aMetCriterionsTickReadsOnItsDisc()
    {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QFETCH(QByteArray, size);
        p.settings->setValue(QString::fromLatin1(QMPalette::settingKey), palette);
        p.appearance->setDark(dark);

        QQuickItem *holder = m_screen.showSource("import QtQuick\nimport Quillmere.Design\nimport Quillmere.Safety\n"
                                                 "Item { SafetyCheckLine { objectName: 'line'; text: 'Ruhe 30 / 30 s'; met: true; "
                                                 "pixelSize: QMFont." + size + " } }");
        QVERIFY(holder);
        QQuickItem *line = qmlscreen::theVisible(holder, QStringLiteral("line"));
        QQuickItem *disc = line ? qmlscreen::theVisible(line, QStringLiteral("checkDisc")) : nullptr;
        QVERIFY(disc);
        const QColor fill = AppColor::accent(*QMPalette::fromRawValue(palette)).color(dark ? InterfaceStyle::Dark : InterfaceStyle::Light);
        QCOMPARE(disc->property("color").value<QColor>(), fill);

        for (const qreal offset : {0.0, 0.25, 0.5, 0.75}) {
            line->setPosition(QPointF(8 + offset, 8 + offset));
            // The tick's strongest pixel, within the disc's inner square (clear of its blended rim).
            const QImage picture = m_screen.window()->grabWindow();
            const qreal scale = picture.devicePixelRatio();
            const QRectF area = disc->mapRectToScene(QRectF(0, 0, disc->width(), disc->height()));
            const QRect inner =
                QRectF(area.center() - QPointF(area.width() * 0.35, area.height() * 0.35), area.size() * 0.7).toAlignedRect();
            double strongest = 1;
            for (int y = inner.top(); y <= inner.bottom(); ++y) {
                for (int x = inner.left(); x <= inner.right(); ++x)
                    strongest = std::max(strongest, ControlEdge::contrast(picture.pixelColor(QPoint(x, y) * scale), fill));
            }
            QVERIFY2(strongest >= 4.5, qPrintable(QStringLiteral("%1:1, %2 px off the grid").arg(strongest, 0, 'f', 2).arg(offset)));
        }
    }
};

QUILLMERE_TEST_MAIN(SafetyCheckMarkTest)
#include "tst_safety_check_mark.moc"
