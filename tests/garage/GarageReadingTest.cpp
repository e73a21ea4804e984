#include "QmlScreen.h"
#include "TestRunner.h"

#include "components/ControlEdge.h"
#include "testing/TestPlatform.h"
#include "theme/AppColor.h"

#include <QJSValue>
#include <QQmlListReference>
#include <QQuickItem>
#include <QTest>

Q_DECLARE_METATYPE(InterfaceStyle)

namespace {

// `top` laid over an opaque `below`.
QColor garageOver(const QColor &top, const QColor &below)
{
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

// The colour of the vertical gradient `gradient` at `position` (0 at the top, 1 at the bottom).
QColor garageGradientAt(QObject *gradient, double position)
{
    QQmlListReference stops(gradient, "stops");
    QObject *before = stops.at(0);
    QObject *after = stops.at(stops.count() - 1);
    for (qsizetype i = 0; i < stops.count(); ++i) {
        QObject *stop = stops.at(i);
        const double at = stop->property("position").toDouble();
        if (at <= position)
            before = stop;
        if (at >= position) {
            after = stop;
            break;
        }
    }
    const double from = before->property("position").toDouble();
    const double to = after->property("position").toDouble();
    const double t = to > from ? (position - from) / (to - from) : 0;
    const QColor a = before->property("color").value<QColor>();
    const QColor b = after->property("color").value<QColor>();
    return QColor::fromRgbF(float(a.redF() + t * (b.redF() - a.redF())), float(a.greenF() + t * (b.greenF() - a.greenF())),
                            float(a.blueF() + t * (b.blueF() - a.blueF())), float(a.alphaF() + t * (b.alphaF() - a.alphaF())));
}

} // namespace

// The garage as a rider reads it: a vehicle's whole name, and the texts that lie over the active
// vehicle's photo.
class GarageReadingTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    qmlscreen::Screen m_screen;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
    }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    // A long name wraps onto a second line instead of being cut after a dozen letters.
    void aLongVehicleNameReadsWhole()
    {
        QQuickItem *card = m_screen.showSource(
            "import QtQuick\nimport Quillmere.Garage\n"
            "Item { width: 390; height: 200\n"
            "    GarageVehicleCard { x: 20; width: 350; scooterId: 'v1'; displayName: 'Lastenrad für den Einkauf';\n"
            "        subtitle: 'E-Bike · Riese & Müller Load 75'; category: 'E_BIKE'; photoUrl: ''; isSelected: false } }");
        QVERIFY(card);
        QQuickItem *name = qmlscreen::theVisible(card, QStringLiteral("vehicleName"));
        QVERIFY(name);
        QVERIFY2(!name->property("truncated").toBool(), "the name is cut");
        QCOMPARE(name->property("lineCount").toInt(), 2);
    }

    // The add sheet's title reads whole at a phone's width, in German as in English.
    void theAddSheetsTitleReadsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("English") << QStringLiteral("en");
    }

    void theAddSheetsTitleReadsWhole()
    {
        QFETCH(QString, language);
        p.setLanguage(language);
        QQuickItem *sheet = m_screen.showSource("import QtQuick\nimport Quillmere.Garage\n"
                                                "AddScooterSheet { width: 390; height: 844; models: []; defaultCategory: 'E_SCOOTER' }");
        QVERIFY(sheet);
        QQuickItem *title = qmlscreen::theVisible(sheet, QStringLiteral("sheetTitle"));
        QVERIFY(title);
        QVERIFY2(!title->property("truncated").toBool(), qPrintable(title->property("text").toString() + " is cut"));
    }

    // Below the band at the top where the photo shows clearly, secondary text (the header's
    // category line, the list's hint) reads at 4.5:1 whatever the photo: a black or a white one.
    void textOverThePhotoReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void textOverThePhotoReads()
    {
        QFETCH(bool, dark);
        p.setDark(dark);
        QQuickItem *backdrop = m_screen.showSource("import QtQuick\nimport Quillmere.Garage\n"
                                                   "GarageBackdrop { photoUrl: 'https://photos.example/blitz.jpg' }");
        QVERIFY(backdrop);
        // The photo's address leads nowhere: its load ends in failure, and leaves no work in flight.
        QQuickItem *picture = qmlscreen::findItem(backdrop, [](QQuickItem *item) { return item->inherits("CachedAsyncImage"); });
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("phase").toInt(), 2);
        QQuickItem *veil = qmlscreen::theVisible(backdrop, QStringLiteral("photoVeil"));
        QVERIFY(veil);
        // Rectangle.gradient holds its Gradient as a script value.
        QObject *gradient = veil->property("gradient").value<QJSValue>().toQObject();
        QVERIFY(gradient);
        const InterfaceStyle style = dark ? InterfaceStyle::Dark : InterfaceStyle::Light;
        const QColor text = AppColor::textSecondary().color(style);
        const double band = backdrop->property("photoBand").toDouble();
        for (double y = band; y <= backdrop->height(); y += 20) {
            const QColor over = garageGradientAt(gradient, y / backdrop->height());
            for (const QColor &photo : {QColor(Qt::black), QColor(Qt::white)}) {
                const double ratio = ControlEdge::contrast(text, garageOver(over, photo));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 at %2 over %3").arg(ratio, 0, 'f', 2).arg(y).arg(photo.name())));
            }
        }
    }
};

QUILLMERE_TEST_MAIN(GarageReadingTest)
#include "GarageReadingTest.moc"
