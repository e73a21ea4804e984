#include "QmlScreen.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"

#include <QPointF>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace {

// A place of a sheet to tap: the centre of its item named `control` (or the middle of the gap between
// it and the item `below` it), or else the point `at` of the sheet's own area (a negative coordinate
// counts from its right or bottom edge). `closes`: the tap is on one of the sheet's buttons that
// closes it.
struct SheetPlace
{
    QString control;
    QString below;
    QPointF at;
    bool closes = false;
};

SheetPlace sheetControl(const char *name, bool closes = false)
{
    return {QString::fromLatin1(name), {}, {}, closes};
}

SheetPlace sheetGap(const char *above, const char *below)
{
    return {QString::fromLatin1(above), QString::fromLatin1(below), {}, false};
}

SheetPlace sheetPoint(qreal x, qreal y)
{
    return {{}, {}, QPointF(x, y), false};
}

// The top corners of a sheet's own area just inside its edge: no control of a sheet lies there.
QList<SheetPlace> sheetCorners()
{
    return {sheetPoint(6, 6), sheetPoint(-6, 6)};
}

// The screen beneath: the whole window waits for a tap with one kind of handler at a time (`kind`:
// a tap handler that watches, one that grabs, a mouse area), which counts what reaches it. The sheet
// comes after it (`declaration`, with the id "sheet"), opened by `opening`.
QByteArray sheetScene(const QByteArray &imports, const QByteArray &declaration, const QByteArray &opening)
{
    return "import QtQuick\nimport QtQuick.Controls\nimport Quillmere.Design\n" + imports + R"(
Item {
    id: scene
    property int kind: 0
    property int reached: 0
    property bool sheetShown: false
    function openSheet() { )" + opening + R"( }
    Item {
        anchors.fill: parent
        TapHandler { enabled: scene.kind === 0; onTapped: scene.reached += 1 }
        TapHandler {
            enabled: scene.kind === 1; gesturePolicy: TapHandler.WithinBounds; onTapped: scene.reached += 1
        }
        MouseArea { anchors.fill: parent; enabled: scene.kind === 2; onClicked: scene.reached += 1 }
    }
    )" + declaration + "\n}\n";
}

// The sign-in screen's sheet with a text and a button that closes it.
const QByteArray sheetTapsAccountSheet =
    "AccountSheet { id: sheet; objectName: \"sheet\"; shown: scene.sheetShown; "
    "onDismissed: scene.sheetShown = false; content: Component { Column { signal closeRequested(); "
    "Text { text: \"Registrieren\" } QuillmereSecondaryButton { objectName: \"close\"; title: \"Schließen\"; "
    "onAction: parent.closeRequested() } } } }";

// The kinds of handler beneath, in the order of the scene's `kind`.
const QStringList sheetTapsHandlersBeneath = {QStringLiteral("tap handler"),
                                              QStringLiteral("grabbing tap handler"), QStringLiteral("mouse area")};

} // namespace

Q_DECLARE_METATYPE(QList<SheetPlace>)

// Each sheet of the app over a screen that waits for taps: a tap anywhere on the sheet's own area
// (its margins, its texts, the gaps between its controls, and its buttons, also those that close it)
// reaches nothing beneath it, whatever kind of handler waits there; its buttons still take their taps.
class SheetTapsTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    qmlscreen::Screen m_screen;

    // The sheet's own item: the popup's, which holds its background and content.
    static QQuickItem *sheetArea(QObject *sheet)
    {
        auto *content = sheet->property("contentItem").value<QQuickItem *>();
        return content ? content->parentItem() : nullptr;
    }

    static QPointF scenePoint(QQuickItem *area, const SheetPlace &place)
    {
        if (!place.control.isEmpty()) {
            QQuickItem *control = qmlscreen::theVisible(area, place.control);
            QQuickItem *below = place.below.isEmpty() ? nullptr : qmlscreen::theVisible(area, place.below);
            if (!control || (!place.below.isEmpty() && !below))
                return QPointF(-1, -1);
            const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
            if (!below)
                return centre;
            const qreal bottom = control->mapToScene(QPointF(0, control->height())).y();
            return QPointF(centre.x(), (bottom + below->mapToScene(QPointF()).y()) / 2);
        }
        const qreal x = place.at.x() < 0 ? area->width() + place.at.x() : place.at.x();
        const qreal y = place.at.y() < 0 ? area->height() + place.at.y() : place.at.y();
        return area->mapToScene(QPointF(x, y));
    }

    void tap(QPointF at)
    {
        QTest::mouseClick(m_screen.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QCoreApplication::processEvents();
    }

    // Opens the sheet afresh unless it is open.
    QObject *openedSheet(const QString &name)
    {
        QObject *sheet = m_screen.root()->findChild<QObject *>(name);
        if (!sheet)
            return nullptr;
        if (!sheet->property("opened").toBool())
            QMetaObject::invokeMethod(m_screen.root(), "openSheet");
        if (!QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }))
            return nullptr;
        // Placed from its laid-out content, which comes after it has opened.
        if (!QQuickTest::qWaitForPolish(m_screen.window()))
            return nullptr;
        return sheet;
    }

    // A row: the sheet's module, its declaration in the scene, how it opens, where to tap, and the
    // name of its popup.
    static void addSheet(const char *row, const char *imports, const QByteArray &declaration, const char *opening,
                         const QList<SheetPlace> &places, const char *popup = "sheet")
    {
        QTest::newRow(row) << QByteArray(imports) << declaration << QByteArray(opening) << places
                           << QString::fromLatin1(popup);
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        // What the screens say goes wrong (Qt's own notes on its internals do not count).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml:|inding loop")));
    }

    void cleanup()
    {
        m_screen.close();
        Platform::uninstall();
    }

    void aTapOnASheetStaysInIt_data()
    {
        QTest::addColumn<QByteArray>("imports");
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QList<SheetPlace>>("places");
        QTest::addColumn<QString>("popup");

        addSheet("confirmation sheet", "import Quillmere.FeedScreens",
                 "ConfirmationSheet { id: sheet; objectName: \"sheet\"; sheet: ({ title: \"Konto löschen?\", "
                 "message: \"Das kann nicht rückgängig gemacht werden.\", confirm: \"Löschen\", destructive: true }) }",
                 "sheet.open()",
                 sheetCorners() << sheetPoint(-6, -6) << sheetControl("sheetTitle") << sheetGap("confirm", "cancel")
                                << sheetControl("confirm", true) << sheetControl("cancel", true));
        addSheet("garage question", "import Quillmere.Garage",
                 "GarageDialog { id: sheet; objectName: \"sheet\"; title: \"Fahrzeug löschen?\"; "
                 "message: \"Weg ist weg.\"; confirmTitle: \"Löschen\"; destructive: true }",
                 "sheet.open()",
                 sheetCorners() << sheetPoint(-6, -6) << sheetGap("confirm", "cancel") << sheetControl("confirm", true)
                                << sheetControl("cancel", true));
        addSheet("bio editor", "import Quillmere.Profiles", "BioEditorSheet { id: sheet; objectName: \"sheet\" }",
                 "sheet.openWith(\"Unterwegs auf zwei Rädern\")",
                 sheetCorners() << sheetPoint(-6, -6) << sheetControl("counter") << sheetControl("bioEditor")
                                << sheetControl("cancelButton", true) << sheetControl("saveButton", true));
        addSheet("username editor", "import Quillmere.Profiles",
                 "UsernameEditorDialog { id: sheet; objectName: \"sheet\"; own: OwnProfileState {} }",
                 "sheet.openWith(\"mara\")",
                 // "Speichern" closes the dialog only once the name is stored: here nobody is signed in.
                 sheetCorners() << sheetControl("usernameField") << sheetControl("saveButton")
                                << sheetControl("cancelButton", true));
        addSheet("safety confirmation", "import Quillmere.Safety",
                 "SafetyConfirmDialog { id: sheet; objectName: \"sheet\"; title: \"SOS senden?\"; "
                 "message: \"Deine Kontakte werden benachrichtigt.\"; actionTitle: \"Senden\"; destructive: true }",
                 "sheet.open()",
                 sheetCorners() << sheetControl("confirmChoice", true) << sheetControl("cancelChoice", true));
        addSheet("one-time key", "import Quillmere.Partners",
                 "OneTimeKeyAlert { id: sheet; objectName: \"sheet\"; title: \"Schlüssel\"; "
                 "message: \"partner-1\\nK3Y\"; copyTitle: \"Kopieren\"; closeTitle: \"Fertig\" }",
                 "sheet.open()",
                 sheetCorners() << sheetControl("keyText") << sheetControl("copyKey", true)
                                << sheetControl("closeKey", true));
        addSheet("account sheet", "import Quillmere.Accounts", sheetTapsAccountSheet, "scene.sheetShown = true",
                 sheetCorners() << sheetPoint(195, 400) << sheetControl("close", true));
        addSheet("item menu", "import Quillmere.FeedScreens", "ItemMenu { id: owner; x: 300; y: 200 }",
                 "for (let i = 0; i < owner.data.length; ++i) "
                 "if (owner.data[i].objectName === \"itemMenu\") owner.data[i].open()",
                 {sheetControl("entry_more", true), sheetControl("entry_report", true)}, "itemMenu");
    }

    void aTapOnASheetStaysInIt()
    {
        QFETCH(QByteArray, imports);
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, opening);
        QFETCH(QList<SheetPlace>, places);
        QFETCH(QString, popup);

        QQuickItem *root = m_screen.showSource(sheetScene(imports, declaration, opening));
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        for (int kind = 0; kind < sheetTapsHandlersBeneath.size(); ++kind) {
            const QString &beneath = sheetTapsHandlersBeneath[kind];
            root->setProperty("kind", kind);
            root->setProperty("reached", 0);
            // While no sheet is open, the screen takes a tap: the count below counts.
            tap(QPointF(195, 600));
            QVERIFY2(root->property("reached").toInt() == 1,
                     qPrintable(QStringLiteral("the %1 takes no tap").arg(beneath)));
            root->setProperty("reached", 0);

            for (const SheetPlace &place : places) {
                QObject *sheet = openedSheet(popup);
                QVERIFY2(sheet, "the sheet does not open");
                const QPointF at = scenePoint(sheetArea(sheet), place);
                QVERIFY2(at.x() >= 0, qPrintable(QStringLiteral("no %1 on the sheet").arg(place.control)));
                tap(at);
                const QString where = !place.below.isEmpty()
                    ? QStringLiteral("the gap below %1").arg(place.control)
                    : place.control.isEmpty() ? QStringLiteral("(%1, %2)").arg(place.at.x()).arg(place.at.y())
                                              : place.control;
                QVERIFY2(root->property("reached").toInt() == 0,
                         qPrintable(QStringLiteral("a tap on the sheet at %1 reached the %2 beneath").arg(where, beneath)));
                if (place.closes) {
                    QVERIFY2(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }),
                             qPrintable(QStringLiteral("the sheet stays open after a tap on %1").arg(where)));
                } else {
                    QVERIFY2(sheet->property("visible").toBool(),
                             qPrintable(QStringLiteral("a tap at %1 closed the sheet").arg(where)));
                }
            }
        }
    }

    // What keeps the taps on a sheet gives way to the sheet's own gestures: a drawer still goes
    // with a swipe down, and the swipe reaches nothing beneath.
    void aSwipeDownStillClosesTheAccountSheet()
    {
        QQuickItem *root = m_screen.showSource(
            sheetScene("import Quillmere.Accounts", sheetTapsAccountSheet, "scene.sheetShown = true"));
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.window()));
        QObject *sheet = openedSheet(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitFor([sheet] { return sheet->property("position").toReal() == 1.0; }));

        QPoint at = sheetArea(sheet)->mapToScene(QPointF(195, 300)).toPoint();
        QTest::mousePress(m_screen.window(), Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < 20; ++step) {
            at.ry() += 20;
            QTest::mouseMove(m_screen.window(), at, 10);
        }
        QTest::mouseRelease(m_screen.window(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY2(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }),
                 "the sheet stays after a swipe down");
        QCOMPARE(root->property("sheetShown").toBool(), false);
        QCOMPARE(root->property("reached").toInt(), 0);
    }
};

QUILLMERE_TEST_MAIN(SheetTapsTest)
#include "SheetTapsTest.moc"
